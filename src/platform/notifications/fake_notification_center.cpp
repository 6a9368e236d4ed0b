/*
 * Keeps notifications in two in-memory lists, pending and delivered. Requests enter through add;
 * deliver moves one to the delivered list and asks the delegate how to present it, and tap takes
 * it out and passes the response on. The other methods here count themselves in calls, while
 * deliver and tap do not.
 */
#include "platform/notifications/fake_notification_center.hpp"

#include <algorithm>

#include "platform/base/error.hpp"
#include "platform/notifications/notification_issue.hpp"

namespace brindlery::platform::notifications {

AuthorizationStatus FakeNotificationCenter::authorizationStatus() {
    ++calls;
    return status;
}

bool FakeNotificationCenter::requestAuthorization(AuthorizationOptions) {
    ++calls;
    ++authorizationRequests;
    // The answer applies only while the status is undecided; later requests return what that
    // decision allows.
    if (status == AuthorizationStatus::notDetermined) status = answer;
    return allowsNotifications(status);
}

void FakeNotificationCenter::add(const NotificationRequest& request) {
    ++calls;
    // The checks come before the list is touched, so a throw here leaves pending_ as it was.
    if (request.identifier.empty()) throw Error<NotificationIssue>(NotificationIssue::badIdentifier);
    if (request.trigger) validate(*request.trigger);
    if (failingIdentifiers.count(request.identifier) != 0) throw Error<NotificationIssue>(NotificationIssue::storeFailed);
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& r) { return r.identifier == request.identifier; });
    // A repeated identifier replaces the request in place: adding a, b and a again keeps the order
    // a, b.
    if (it != pending_.end())
        *it = request;
    else
        pending_.push_back(request);
}

std::vector<NotificationRequest> FakeNotificationCenter::pendingRequests() {
    ++calls;
    return pending_;
}

void FakeNotificationCenter::removePendingRequests(const std::vector<std::string>& identifiers) {
    ++calls;
    // Identifiers that match nothing are ignored.
    std::erase_if(pending_, [&](const auto& r) { return std::count(identifiers.begin(), identifiers.end(), r.identifier) != 0; });
}

void FakeNotificationCenter::removeAllPendingRequests() {
    ++calls;
    pending_.clear();
}

std::vector<DeliveredNotification> FakeNotificationCenter::deliveredNotifications() {
    ++calls;
    return delivered_;
}

void FakeNotificationCenter::removeDeliveredNotifications(const std::vector<std::string>& identifiers) {
    ++calls;
    std::erase_if(delivered_, [&](const auto& d) { return std::count(identifiers.begin(), identifiers.end(), d.request.identifier) != 0; });
}

void FakeNotificationCenter::removeAllDeliveredNotifications() {
    ++calls;
    delivered_.clear();
}

std::optional<PresentationOptions> FakeNotificationCenter::deliver(const std::string& identifier, Date at) {
    auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& r) { return r.identifier == identifier; });
    if (it == pending_.end()) return std::nullopt;
    // Copied before the erase invalidates it. Both lists are up to date before the delegate is
    // called, so a delegate that queries the centre finds the notification delivered.
    DeliveredNotification n{*it, at};
    pending_.erase(it);
    delivered_.push_back(n);
    if (auto* d = delegate()) return d->willPresent(n);
    // No delegate gives the same result as an unknown identifier, though the notification has
    // moved.
    return std::nullopt;
}

bool FakeNotificationCenter::tap(const std::string& identifier, std::string actionIdentifier) {
    // An identifier can be here twice if it was added again after delivery; the oldest one is
    // taken.
    auto it = std::find_if(delivered_.begin(), delivered_.end(), [&](const auto& d) { return d.request.identifier == identifier; });
    if (it == delivered_.end()) return false;
    NotificationResponse response{*it, std::move(actionIdentifier)};
    delivered_.erase(it);
    if (auto* d = delegate()) d->didReceive(response);
    return true;
}

}  // namespace brindlery::platform::notifications
