/*
 * Checks triggers and finds the next moment a calendar trigger matches, and gives the statuses and
 * errors their texts. validate looks at each field on its own, while nextMatch finds out whether
 * the fields together name a real moment. The search walks day by day from the starting date,
 * filters on the date fields and then tries the candidate times that values supplies. It keeps no
 * state, so a repeating trigger is handled by calling it again from a later moment.
 */
#include "platform/notifications/notification.hpp"

#include <cmath>
#include <vector>

#include "platform/base/error.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/notifications/notification_issue.hpp"

namespace brindlery::platform::notifications {

std::string message(NotificationIssue issue) {
    switch (issue) {
        case NotificationIssue::notAllowed: return "Les notifications ne sont pas autorisées.";
        case NotificationIssue::badIdentifier: return "La notification n’a pas d’identifiant.";
        case NotificationIssue::badTrigger: return "La date de la notification n’est pas valable.";
        // Ends with a colon and a space because save supplies a detail with this error.
        case NotificationIssue::storeFailed: return "Impossible d’enregistrer les notifications prévues : ";
    }
    return "Erreur des notifications.";
}

// These strings are what the centre saves and fromRaw compares. Changing one makes a stored status
// unrecognised, and it then loads as notDetermined.
std::string_view rawValue(AuthorizationStatus status) {
    switch (status) {
        case AuthorizationStatus::notDetermined: return "notDetermined";
        case AuthorizationStatus::denied: return "denied";
        case AuthorizationStatus::authorized: return "authorized";
        case AuthorizationStatus::provisional: return "provisional";
        case AuthorizationStatus::ephemeral: return "ephemeral";
    }
    return "notDetermined";
}

bool allowsNotifications(AuthorizationStatus status) {
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::provisional ||
           status == AuthorizationStatus::ephemeral;
}

namespace {

// An absent field passes, as it places no limit on the match.
bool inRange(const std::optional<int>& v, int lo, int hi) { return !v || (*v >= lo && *v <= hi); }

struct Validator {
    void operator()(const CalendarTrigger& t) const {
        const auto& c = t.dateComponents;
        // Without this a trigger with no fields would pass every range check. The ranges do not
        // look at combinations: day 31 with month 2 is accepted here and simply finds no match
        // later.
        bool any = c.year || c.month || c.day || c.hour || c.minute || c.second || c.weekday;
        if (!any || !inRange(c.year, 1, 9999) || !inRange(c.month, 1, 12) || !inRange(c.day, 1, 31) ||
            !inRange(c.hour, 0, 23) || !inRange(c.minute, 0, 59) || !inRange(c.second, 0, 59) ||
            !inRange(c.weekday, 1, 7))
            throw Error<NotificationIssue>(NotificationIssue::badTrigger);
    }
    void operator()(const IntervalTrigger& t) const {
        // The isfinite test is needed for NaN, which would slip through the comparisons that
        // follow, as they are all false for it.
        if (!std::isfinite(t.seconds) || t.seconds <= 0 || (t.repeats && t.seconds < 60))
            throw Error<NotificationIssue>(NotificationIssue::badTrigger);
    }
};

// Gives the candidates for an hour or a minute in ascending order. Minute 30 alone yields hours 0
// to 23, so it matches at half past every hour; hour 8 alone yields minute 0.
std::vector<int> values(const std::optional<int>& given, bool anySmallerGiven, int count) {
    if (given) return {*given};
    if (!anySmallerGiven) return {0};
    std::vector<int> all(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) all[static_cast<std::size_t>(i)] = i;
    return all;
}

}  // namespace

void validate(const Trigger& trigger) { std::visit(Validator{}, trigger); }

std::optional<Date> nextMatch(const TriggerComponents& c, Date after, const dates::TimeZone& zone) {
    const auto hours = values(c.hour, c.minute || c.second, 24);
    const auto minutes = values(c.minute, c.second.has_value(), 60);
    const int second = c.second.value_or(0);
    // That is 2,928 days. The longest gap between leap days, such as 2096 to 2104, is 2,921.
    constexpr int horizonDays = 366 * 8;  // long enough for a 29 February
    // Day 0 is the day of `after` itself, so a time later on that day can still match.
    for (int i = 0; i <= horizonDays; ++i) {
        auto day = dates::startOfDay(after, i, zone);
        if (!day) return std::nullopt;
        const auto d = dates::components(*day, zone);
        if (c.year && d.year != *c.year) {
            // Days only move forward, so once the wanted year is behind the search can stop.
            if (d.year > *c.year) return std::nullopt;
            continue;
        }
        // All the given date fields must agree: day 13 with weekday 6 matches only a Friday the
        // 13th.
        if ((c.month && d.month != *c.month) || (c.day && d.day != *c.day) || (c.weekday && d.weekday != *c.weekday))
            continue;
        for (int h : hours) {
            for (int m : minutes) {
                auto at = dates::makeDate({d.year, d.month, d.day, h, m, second, 0}, zone);
                if (!at || *at <= after) continue;
                // A wall time skipped by a clock change does not match.
                const auto got = dates::components(*at, zone);
                // For a daily 02:30 on a day when the clock jumps from 02:00 to 03:00, no
                // candidate is left and the search goes on to the next day.
                if (got.day != d.day || got.hour != h || got.minute != m) continue;
                return at;
            }
        }
    }
    return std::nullopt;
}

}  // namespace brindlery::platform::notifications
