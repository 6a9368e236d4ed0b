#pragma once
// An in-memory notification centre for tests: the authorisation answer, failing adds and the
// system's deliveries and taps are driven by the test; every call is counted.

#include <set>
#include <string>
#include <vector>

#include "platform/notifications/notification_center.hpp"

namespace brindlery::platform::notifications {

class FakeNotificationCenter final : public NotificationCenter {
public:
    AuthorizationStatus status = AuthorizationStatus::notDetermined;
    // What a request while undetermined turns the status into (the user's answer to the prompt).
    AuthorizationStatus answer = AuthorizationStatus::authorized;
    // Adds of these identifiers fail with storeFailed.
    std::set<std::string> failingIdentifiers;
    std::size_t calls = 0;
    std::size_t authorizationRequests = 0;

    AuthorizationStatus authorizationStatus() override;
    bool requestAuthorization(AuthorizationOptions options) override;
    void add(const NotificationRequest& request) override;
    std::vector<NotificationRequest> pendingRequests() override;
    void removePendingRequests(const std::vector<std::string>& identifiers) override;
    void removeAllPendingRequests() override;
    std::vector<DeliveredNotification> deliveredNotifications() override;
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;
    void removeAllDeliveredNotifications() override;

    // The system delivers a pending request: it moves to the delivered list and the delegate is
    // asked how to present it (nullopt without a delegate or request).
    std::optional<PresentationOptions> deliver(const std::string& identifier, Date at);
    // The user taps a delivered notification; false when it is not delivered.
    bool tap(const std::string& identifier, std::string actionIdentifier = std::string(defaultActionIdentifier));

private:
    std::vector<NotificationRequest> pending_;
    std::vector<DeliveredNotification> delivered_;
};

}  // namespace brindlery::platform::notifications
