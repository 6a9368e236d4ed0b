#pragma once
// The user's calendars as the planning reads them: whether reading is allowed, the request for
// full access, the events between two dates over every calendar (recurring events expanded into
// their occurrences), and a signal when the calendars changed. Nothing is ever written.

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dates/date.hpp"
#include "platform/runtime/subscription.hpp"
#include "platform/runtime/task.hpp"

namespace brindlery::platform::calendar {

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

enum class AuthorizationStatus { notDetermined, restricted, denied, fullAccess, writeOnly };
inline constexpr std::array<AuthorizationStatus, 5> authorizationStatusCases{AuthorizationStatus::notDetermined,
    AuthorizationStatus::restricted, AuthorizationStatus::denied, AuthorizationStatus::fullAccess,
    AuthorizationStatus::writeOnly};
template <>
inline constexpr std::span<const AuthorizationStatus> allCases<AuthorizationStatus> = authorizationStatusCases;
std::string_view rawValue(AuthorizationStatus status);

enum class EventStatus { none, confirmed, tentative, cancelled };
inline constexpr std::array<EventStatus, 4> eventStatusCases{EventStatus::none, EventStatus::confirmed,
    EventStatus::tentative, EventStatus::cancelled};
template <>
inline constexpr std::span<const EventStatus> allCases<EventStatus> = eventStatusCases;
std::string_view rawValue(EventStatus status);

enum class ParticipantStatus { unknown, pending, accepted, declined, tentative, delegated, completed, inProcess };
inline constexpr std::array<ParticipantStatus, 8> participantStatusCases{ParticipantStatus::unknown,
    ParticipantStatus::pending, ParticipantStatus::accepted, ParticipantStatus::declined,
    ParticipantStatus::tentative, ParticipantStatus::delegated, ParticipantStatus::completed,
    ParticipantStatus::inProcess};
template <>
inline constexpr std::span<const ParticipantStatus> allCases<ParticipantStatus> = participantStatusCases;
std::string_view rawValue(ParticipantStatus status);

struct Participant {
    std::string address;  // lower case, without "mailto:"
    bool isCurrentUser = false;
    ParticipantStatus status = ParticipantStatus::unknown;

    bool operator==(const Participant&) const = default;
};

// One occurrence of an event.
struct Event {
    std::string identifier;  // the event's UID
    std::optional<std::string> title;
    std::optional<Date> startDate;
    // Exclusive; for an all-day event the start of the day after its last day.
    std::optional<Date> endDate;
    bool isAllDay = false;
    EventStatus status = EventStatus::none;
    std::vector<Participant> attendees;

    bool operator==(const Event&) const = default;
};

class CalendarStore {
public:
    virtual ~CalendarStore() = default;

    // Read at every call, never cached. Safe from any thread.
    virtual AuthorizationStatus authorizationStatus() const = 0;
    // Asks for full access; main thread. The task's value is whether access was granted.
    virtual runtime::Task<bool> requestFullAccess() = 0;
    // The occurrences that overlap [from, to), over every calendar; empty without full access.
    // Called from one task at a time, on any thread.
    virtual std::vector<Event> events(Date from, Date to) = 0;
    // Drops whatever the store keeps in memory; the next read starts afresh.
    virtual void release() {}
    // Main thread; `callback` runs on the main queue after each change of the calendars.
    [[nodiscard]] virtual runtime::Subscription subscribeChanges(std::function<void()> callback) = 0;
};

}  // namespace brindlery::platform::calendar
