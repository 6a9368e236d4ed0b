#pragma once
// The notification centre the program talks to: authorisation, pending and delivered requests,
// and a delegate that decides the presentation of a notification and receives the taps.
// Main thread only. The real centre is LocalNotificationCenter, the test one FakeNotificationCenter.

#include <string>
#include <vector>

#include "platform/notifications/notification.hpp"

namespace brindlery::platform::notifications {

class NotificationDelegate {
public:
    virtual ~NotificationDelegate() = default;
    // A notification is being delivered while the program runs.
    virtual PresentationOptions willPresent(const DeliveredNotification& notification) = 0;
    // The user tapped a notification.
    virtual void didReceive(const NotificationResponse& response) = 0;
};

class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;

    // The delegate must outlive the centre or be replaced by nullptr first.
    void setDelegate(NotificationDelegate* delegate) { delegate_ = delegate; }
    NotificationDelegate* delegate() const { return delegate_; }

    virtual AuthorizationStatus authorizationStatus() = 0;
    // Returns whether notifications are allowed afterwards.
    virtual bool requestAuthorization(AuthorizationOptions options) = 0;

    // Adds a request, replacing a pending one with the same identifier. Throws Error<NotificationIssue>.
    virtual void add(const NotificationRequest& request) = 0;
    // In the order they were added (a replaced one keeps its place).
    virtual std::vector<NotificationRequest> pendingRequests() = 0;
    virtual void removePendingRequests(const std::vector<std::string>& identifiers) = 0;
    virtual void removeAllPendingRequests() = 0;

    // Oldest first.
    virtual std::vector<DeliveredNotification> deliveredNotifications() = 0;
    virtual void removeDeliveredNotifications(const std::vector<std::string>& identifiers) = 0;
    virtual void removeAllDeliveredNotifications() = 0;

private:
    NotificationDelegate* delegate_ = nullptr;
};

}  // namespace brindlery::platform::notifications
