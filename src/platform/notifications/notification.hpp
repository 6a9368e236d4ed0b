#pragma once
// Local notification requests as the planning service builds them and the centre keeps them.

#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/dates/date.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::platform::notifications {

using dates::Date;

template <class E>
inline constexpr std::span<const E> allCases{};

// An exact, case-sensitive match of the whole raw value.
template <class E>
std::optional<E> fromRaw(std::string_view raw) {
    for (E e : allCases<E>) {
        if (rawValue(e) == raw) return e;
    }
    return std::nullopt;
}

enum class AuthorizationStatus { notDetermined, denied, authorized, provisional, ephemeral };
inline constexpr std::array<AuthorizationStatus, 5> authorizationStatusCases{AuthorizationStatus::notDetermined,
    AuthorizationStatus::denied, AuthorizationStatus::authorized, AuthorizationStatus::provisional,
    AuthorizationStatus::ephemeral};
template <>
inline constexpr std::span<const AuthorizationStatus> allCases<AuthorizationStatus> = authorizationStatusCases;
std::string_view rawValue(AuthorizationStatus status);
// Authorized, provisional and ephemeral let notifications through.
bool allowsNotifications(AuthorizationStatus status);

struct AuthorizationOptions {
    bool alert = false;
    bool sound = false;
    bool badge = false;
    bool operator==(const AuthorizationOptions&) const = default;
};

// The fields a calendar trigger matches; an absent field matches any value. A missing time field
// below a given one counts as 0 (hour 8 alone is 08:00:00 every day).
struct TriggerComponents {
    std::optional<int> year, month, day, hour, minute, second;
    std::optional<int> weekday;  // 1 = Sunday … 7 = Saturday
    bool operator==(const TriggerComponents&) const = default;
};

struct CalendarTrigger {
    TriggerComponents dateComponents;
    bool repeats = false;
    bool operator==(const CalendarTrigger&) const = default;
};

struct IntervalTrigger {
    double seconds = 0;  // from the moment the request is added
    bool repeats = false;
    bool operator==(const IntervalTrigger&) const = default;
};

using Trigger = std::variant<CalendarTrigger, IntervalTrigger>;

struct NotificationContent {
    std::string title;
    std::string body;
    bool sound = false;  // the default notification sound
    std::map<std::string, std::string> userInfo;
    bool operator==(const NotificationContent&) const = default;
};

struct NotificationRequest {
    std::string identifier;
    NotificationContent content;
    std::optional<Trigger> trigger;  // none: delivered at once
    bool operator==(const NotificationRequest&) const = default;
};

struct DeliveredNotification {
    NotificationRequest request;
    Date date;
    bool operator==(const DeliveredNotification&) const = default;
};

struct PresentationOptions {
    bool banner = false;
    bool list = false;
    bool sound = false;
    bool badge = false;
    bool operator==(const PresentationOptions&) const = default;
};

// The action of a plain tap on the notification.
inline constexpr std::string_view defaultActionIdentifier = "default";

struct NotificationResponse {
    DeliveredNotification notification;
    std::string actionIdentifier{defaultActionIdentifier};
    bool operator==(const NotificationResponse&) const = default;
};

// Throws Error<NotificationIssue>(badTrigger) for a field out of range, no field at all, or an
// interval that is not positive (at least 60 seconds when it repeats).
void validate(const Trigger& trigger);

// The first moment strictly after `after` that the components match in `zone`; nullopt when none
// comes within eight years (or the year has passed).
std::optional<Date> nextMatch(const TriggerComponents& components, Date after, const dates::TimeZone& zone);

}  // namespace brindlery::platform::notifications
