#pragma once
// The program's own notification centre. Pending requests (and the delivered list and the
// authorisation) persist as JSON in Application Support, written atomically after each change. While
// the program runs, a timer on the runtime's clock delivers each request at its time: the delegate
// chooses the presentation, a banner goes to the shell's list and, when a session bus answers, to the
// desktop. A tap on either hands the request's user info to the delegate.
//
// Nothing fires while the program is closed: a request whose time passed meanwhile is delivered
// once, late, when the program starts again.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/notifications/desktop_notifier.hpp"
#include "platform/notifications/notification_center.hpp"
#include "platform/observe/observable.hpp"
#include "platform/runtime/runtime.hpp"

namespace brindlery::platform::notifications {

// A delivered notification the shell shows, with what the delegate asked for.
struct Banner {
    std::uint64_t id = 0;
    DeliveredNotification notification;
    bool sound = false;
    bool operator==(const Banner&) const = default;
};

// Observers are told when the banners change.
class LocalNotificationCenter final : public NotificationCenter, public observe::Observable {
public:
    static constexpr const char* fileName = "notifications.json";
    static constexpr std::size_t deliveredLimit = 64;

    // Main thread. Reads `folder/notifications.json` if present (an unreadable file counts as
    // empty). `desktop` may be null. The first delivery check runs from the main queue, so the
    // delegate can be set first.
    LocalNotificationCenter(runtime::Runtime& runtime, std::filesystem::path folder,
        std::unique_ptr<DesktopNotifier> desktop = nullptr);
    ~LocalNotificationCenter() override;

    AuthorizationStatus authorizationStatus() override;
    // There is no system prompt on this desktop: the user's own request in the program is the
    // consent, so a first request grants. A denial set through `setAuthorizationStatus` stands.
    bool requestAuthorization(AuthorizationOptions options) override;
    void setAuthorizationStatus(AuthorizationStatus status);

    void add(const NotificationRequest& request) override;
    std::vector<NotificationRequest> pendingRequests() override;
    void removePendingRequests(const std::vector<std::string>& identifiers) override;
    void removeAllPendingRequests() override;
    std::vector<DeliveredNotification> deliveredNotifications() override;
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;
    void removeAllDeliveredNotifications() override;

    // The next moment a pending request fires, if any.
    std::optional<Date> nextFireDate(const std::string& identifier) const;

    // The shell's banners, oldest first.
    const std::vector<Banner>& banners() const;
    // A tap: the banner goes, the notification leaves the delivered list and the delegate gets the
    // response. Returns false for a banner that is no longer there.
    bool tapBanner(std::uint64_t id);
    void dismissBanner(std::uint64_t id);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace brindlery::platform::notifications
