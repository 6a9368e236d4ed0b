#pragma once
// Reading iCalendar text (RFC 5545) into event occurrences, with libical.
//
// Recurrences are expanded in the window: RRULE, RDATE and EXDATE, and instances moved or changed
// by a RECURRENCE-ID component replace the ones they stand for. Times with a TZID are read in that
// zone, UTC times as such, floating times and all-day dates in the device zone given.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calendar/calendar.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::platform::calendar {

struct IcsReading {
    // The user's own addresses (any case, with or without "mailto:"): attendees with one of them
    // are the current user.
    std::vector<std::string> userAddresses;
    // Occurrences looked at per recurrence rule, whatever the window: a rule repeating every
    // second cannot keep a read busy.
    int maximumOccurrences = 100000;
};

// The occurrences of the text's events that overlap [from, to), in the file's order of events
// and then by start. nullopt when the text is not an iCalendar object.
std::optional<std::vector<Event>> readIcs(std::string_view text, Date from, Date to, const dates::TimeZone& zone,
                                          const IcsReading& reading = {});

// "MAILTO:Me@Example.ch" gives "me@example.ch".
std::string normalizedAddress(std::string_view address);

}  // namespace brindlery::platform::calendar
