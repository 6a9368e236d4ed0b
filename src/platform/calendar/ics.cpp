/*
 * Turns iCalendar text into the event occurrences that overlap a window, each with its own start
 * and end. readIcs takes the lock, has libical parse the text and passes the calendars in it to
 * one Reader, which gathers their occurrences. The Reader goes through a calendar twice: first it
 * notes which instances of a series are replaced by components of their own, then it expands the
 * events and leaves those instances out. Starts, replacements and exclusions become moments
 * through toDate, so they can be compared whatever zone they were written in.
 */
#include "platform/calendar/ics.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <libical/ical.h>

#include "platform/base/error.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/date_issue.hpp"

namespace brindlery::platform::calendar {

namespace {

// libical keeps global state (its error number, the zones it loaded); one reader at a time.
std::mutex& libicalMutex() {
    static std::mutex mutex;
    return mutex;
}

void quietErrors() {
    static std::once_flag once;
    // Broken files must be skipped, never abort the program.
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

// Frees the whole tree. Components and properties reached from the root are borrowed from it and
// end with it.
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

struct IteratorFree {
    void operator()(icalrecur_iterator* i) const { icalrecur_iterator_free(i); }
};

// Days from 1 January 1970 to a civil date, negative before it. The year is taken to begin in
// March, so the leap day falls at its end and does not shift the other months. For 1 March 1970:
// era 4, yoe 370, doy 0, doe = 135050 + 92 - 3 = 135139, and 584388 + 135139 - 719468 = 59, which
// is 31 + 28.
long daysFromCivil(int y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// A null property is allowed, so readEvent can ask before it knows that there is a DTSTART. An
// empty TZID counts as none.
std::optional<std::string> tzidOf(icalproperty* prop) {
    if (prop == nullptr) return std::nullopt;
    icalparameter* param = icalproperty_get_first_parameter(prop, ICAL_TZID_PARAMETER);
    if (param == nullptr) return std::nullopt;
    const char* tzid = icalparameter_get_tzid(param);
    if (tzid == nullptr || *tzid == '\0') return std::nullopt;
    return std::string(tzid);
}

// The moment of a libical time. `zone` is the zone libical resolved for it, if any.
std::optional<Date> toDate(const icaltimetype& t, const icaltimezone* zone, const std::optional<std::string>& tzid,
                           const dates::TimeZone& device) {
    // The order of the cases decides: a bare date is midnight in the device zone whatever else it
    // carries, then comes UTC, then a TZID known by name, then the zone libical resolved. What is
    // left is a floating time, read on the device's clock. Callers pass over a time that gives
    // nullopt.
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t)) return std::nullopt;
    dates::DateComponents wall{t.year, t.month, t.day, t.is_date ? 0 : t.hour, t.is_date ? 0 : t.minute,
                               t.is_date ? 0 : t.second, 0};
    if (t.is_date) return dates::makeDate(wall, device);
    if (icaltime_is_utc(t) || zone == icaltimezone_get_utc_timezone()) return dates::makeDate(wall, dates::TimeZone::utc());
    if (tzid) {
        try {
            return dates::makeDate(wall, dates::TimeZone::named(*tzid));
        } catch (const Error<dates::DateIssue>&) {
            // not an IANA name: the file's own VTIMEZONE, as libical read it
        }
    }
    if (zone != nullptr) {
        icaltimetype local = t;
        return Date::fromUnix(static_cast<double>(icaltime_as_timet_with_zone(local, zone)));
    }
    return dates::makeDate(wall, device);
}

ParticipantStatus participation(icalproperty* attendee) {
    icalparameter* param = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
    // iCalendar's default for a missing PARTSTAT is NEEDS-ACTION, hence pending and not unknown.
    if (param == nullptr) return ParticipantStatus::pending;
    switch (icalparameter_get_partstat(param)) {
        case ICAL_PARTSTAT_NEEDSACTION: return ParticipantStatus::pending;
        case ICAL_PARTSTAT_ACCEPTED: return ParticipantStatus::accepted;
        case ICAL_PARTSTAT_DECLINED: return ParticipantStatus::declined;
        case ICAL_PARTSTAT_TENTATIVE: return ParticipantStatus::tentative;
        case ICAL_PARTSTAT_DELEGATED: return ParticipantStatus::delegated;
        case ICAL_PARTSTAT_COMPLETED: return ParticipantStatus::completed;
        case ICAL_PARTSTAT_INPROCESS: return ParticipantStatus::inProcess;
        default: return ParticipantStatus::unknown;
    }
}

// A cancelled event is not dropped by the reader; it is put out with this status for the caller to
// judge.
EventStatus statusOf(icalcomponent* event) {
    switch (icalcomponent_get_status(event)) {
        case ICAL_STATUS_CANCELLED: return EventStatus::cancelled;
        case ICAL_STATUS_TENTATIVE: return EventStatus::tentative;
        case ICAL_STATUS_CONFIRMED: return EventStatus::confirmed;
        default: return EventStatus::none;
    }
}

// Gathers the occurrences for one readIcs call. It keeps references to the zone and the reading,
// so both must outlive it; take() moves the result out and comes last.
class Reader {
public:
    Reader(Date from, Date to, const dates::TimeZone& zone, const IcsReading& reading)
        : from_(from), to_(to), zone_(zone), reading_(reading) {
        for (const auto& a : reading.userAddresses) me_.insert(normalizedAddress(a));
    }

    void readCalendar(icalcomponent* calendar) {
        // Moved or changed instances, by the UID of their series and the moment they stand for.
        std::map<std::string, std::set<Date>> replaced;
        // The events are collected first because a replacement may stand before or after its
        // series in the text.
        std::vector<icalcomponent*> events;
        for (icalcomponent* c = icalcomponent_get_first_component(calendar, ICAL_VEVENT_COMPONENT); c != nullptr;
             c = icalcomponent_get_next_component(calendar, ICAL_VEVENT_COMPONENT)) {
            events.push_back(c);
            icalproperty* rid = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
            if (rid == nullptr) continue;
            icaltimetype t = icalcomponent_get_recurrenceid(c);
            // RECURRENCE-ID names the original time, not the new one. If Monday 09:00 moves to
            // Tuesday 14:00, Monday 09:00 goes into the set and is dropped from the series, while
            // the replacement's own DTSTART gives Tuesday 14:00.
            if (auto d = toDate(t, t.zone, tzidOf(rid), zone_)) replaced[uid(c)].insert(*d);
        }
        for (icalcomponent* c : events) {
            // A replacement is not expanded: it gives the one occurrence at its own DTSTART,
            // untouched by rules or exclusions.
            const bool isOverride = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY) != nullptr;
            auto it = replaced.find(uid(c));
            static const std::set<Date> none;
            readEvent(c, isOverride ? none : (it == replaced.end() ? none : it->second), !isOverride);
        }
    }

    std::vector<Event> take() { return std::move(out_); }

private:
    static std::string uid(icalcomponent* c) {
        const char* u = icalcomponent_get_uid(c);
        return u ? std::string(u) : std::string();
    }

    Event base(icalcomponent* c) const {
        Event e;
        e.identifier = uid(c);
        if (const char* s = icalcomponent_get_summary(c)) e.title = std::string(s);
        e.status = statusOf(c);
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_ATTENDEE_PROPERTY); p != nullptr;
             p = icalcomponent_get_next_property(c, ICAL_ATTENDEE_PROPERTY)) {
            Participant who;
            if (const char* a = icalproperty_get_attendee(p)) who.address = normalizedAddress(a);
            // Both sides went through normalizedAddress, so letter case and "mailto:" make no
            // difference. An attendee without an address is never the user, even if the user's
            // list holds an empty entry.
            who.isCurrentUser = !who.address.empty() && me_.count(who.address) != 0;
            who.status = participation(p);
            e.attendees.push_back(std::move(who));
        }
        return e;
    }

    // Places one component in the window: it finds the start, then the length, then for a series
    // the further starts. Each start that survives gets a copy of the same base event with its own
    // dates.
    void readEvent(icalcomponent* c, const std::set<Date>& replaced, bool expand) {
        Event e = base(c);
        icalproperty* startProp = icalcomponent_get_first_property(c, ICAL_DTSTART_PROPERTY);
        const icaltimetype dtstart = startProp ? icalcomponent_get_dtstart(c) : icaltime_null_time();
        const auto startZone = tzidOf(startProp);
        const auto start = startProp ? toDate(dtstart, dtstart.zone, startZone, zone_) : std::nullopt;
        if (!start) return;  // no occurrence can be placed
        e.isAllDay = dtstart.is_date != 0;

        // The length of one occurrence: whole days for an all-day event, seconds otherwise.
        long days = 1;
        // With neither DTEND nor DURATION the defaults stand: one day for an all-day event, no
        // length for a timed one.
        double seconds = 0;
        icalproperty* endProp = icalcomponent_get_first_property(c, ICAL_DTEND_PROPERTY);
        icalproperty* durationProp = icalcomponent_get_first_property(c, ICAL_DURATION_PROPERTY);
        if (endProp != nullptr) {
            icaltimetype dtend = icalproperty_get_dtend(endProp);
            if (e.isAllDay) {
                // DTEND is exclusive, so from 1 March to 3 March is two days, the 1st and the 2nd.
                // An end on or before the start still gives one day.
                days = std::max(1L, daysFromCivil(dtend.year, dtend.month, dtend.day) -
                                        daysFromCivil(dtstart.year, dtstart.month, dtstart.day));
            } else {
                // The component's getter also resolves the zone, which toDate needs when the TZID
                // is not an IANA name. Start and end may lie in different zones, so the length is
                // taken between moments; an end before the start gives zero.
                icaltimetype resolved = icalcomponent_get_dtend(c);
                if (auto end = toDate(resolved, resolved.zone, tzidOf(endProp), zone_))
                    seconds = std::max(0.0, end->since(*start));
            }
        } else if (durationProp != nullptr) {
            // A duration of two weeks makes an all-day event 14 days long. For a timed event a
            // negative duration becomes zero.
            icaldurationtype d = icalproperty_get_duration(durationProp);
            if (e.isAllDay)
                days = std::max(1L, static_cast<long>(d.weeks) * 7 + d.days);
            else
                seconds = std::max(0, icaldurationtype_as_int(d));
        }

        // DTSTART is an occurrence even without a rule. A rule may yield it again; the duplicate
        // is removed below.
        std::vector<Date> starts{*start};
        if (expand) {
            for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY); p != nullptr;
                 p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
                struct icalrecurrencetype rule = icalproperty_get_rrule(p);
                std::unique_ptr<icalrecur_iterator, IteratorFree> it(icalrecur_iterator_new(rule, dtstart));
                if (!it) continue;
                // The cap counts steps from DTSTART, not from the window, so it must be large
                // enough to reach the window: 100000 daily steps cover about 273 years.
                for (int n = 0; n < reading_.maximumOccurrences; ++n) {
                    icaltimetype t = icalrecur_iterator_next(it.get());
                    if (icaltime_is_null_time(t)) break;
                    t.is_date = dtstart.is_date;
                    // Each step is a wall-clock time placed anew in the start's zone, so a weekly
                    // 09:00 stays at 09:00 across a clock change.
                    auto d = toDate(t, dtstart.zone, startZone, zone_);
                    if (!d) continue;
                    // A rule yields its times in ascending order, so nothing after this one can
                    // fall in the window.
                    if (*d >= to_) break;
                    starts.push_back(*d);
                }
            }
            for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p != nullptr;
                 p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
                struct icaldatetimeperiodtype r = icalproperty_get_rdate(p);
                icaltimetype t = icaltime_is_null_time(r.time) ? r.period.start : r.time;
                if (auto d = toDate(t, t.zone, tzidOf(p), zone_)) starts.push_back(*d);
            }
            // Exclusions are applied once all starts are known, so they can remove DTSTART and
            // RDATE times too. Moments are compared: an EXDATE of 07:00 UTC removes a 09:00
            // occurrence in a zone two hours ahead.
            std::set<Date> excluded(replaced.begin(), replaced.end());
            for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p != nullptr;
                 p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
                icaltimetype t = icalproperty_get_exdate(p);
                if (auto d = toDate(t, t.zone, tzidOf(p), zone_)) excluded.insert(*d);
            }
            // std::unique drops only equal neighbours, so the sort must come first; it also sets
            // the order of the output.
            std::sort(starts.begin(), starts.end());
            starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
            std::erase_if(starts, [&](Date d) { return excluded.count(d) != 0; });
        }

        for (Date s : starts) {
            Date end = s.addingSeconds(seconds);
            // The end is found by counting days, not by adding 86400 seconds for each, because a
            // day with a clock change has 23 or 25 hours. The count is capped before it is
            // narrowed to int.
            if (e.isAllDay) end = dates::startOfDay(s, static_cast<int>(std::min(days, 100000L)), zone_).value_or(s);
            // For a window from 10:00 to 12:00, an event from 09:00 to 10:00 is out, since its end
            // is exclusive. One without length at 10:00 is in through the second test, and one
            // starting at 12:00 is out.
            const bool overlaps = s < to_ && (end > from_ || (end == s && s >= from_));
            if (!overlaps) continue;
            Event occurrence = e;
            occurrence.startDate = s;
            occurrence.endDate = end;
            out_.push_back(std::move(occurrence));
        }
    }

    Date from_, to_;
    const dates::TimeZone& zone_;
    const IcsReading& reading_;
    std::set<std::string> me_;
    std::vector<Event> out_;
};

}  // namespace

std::string normalizedAddress(std::string_view address) {
    std::string lower;
    lower.reserve(address.size());
    // Only ASCII letters change, so the bytes of UTF-8 characters pass through whole and the
    // locale plays no part.
    for (char ch : address) lower.push_back(ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
    constexpr std::string_view scheme = "mailto:";
    if (lower.compare(0, scheme.size(), scheme) == 0) lower.erase(0, scheme.size());
    const auto first = lower.find_first_not_of(" \t");
    const auto last = lower.find_last_not_of(" \t");
    // Blanks alone give an empty string. For " ab ", first is 1 and last is 2, so two characters
    // are kept.
    return first == std::string::npos ? std::string() : lower.substr(first, last - first + 1);
}

std::optional<std::vector<Event>> readIcs(std::string_view text, Date from, Date to, const dates::TimeZone& zone,
                                          const IcsReading& reading) {
    // libical reads up to the first NUL; a text holding one is not a calendar file.
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    // A string_view need not end in a NUL, which the C parser relies on.
    const std::string copy(text);
    std::lock_guard lock(libicalMutex());
    quietErrors();
    // Declared after the lock, so the tree is freed while the lock is still held, on every return.
    Component root(icalparser_parse_string(copy.c_str()));
    if (!root) return std::nullopt;
    Reader reader(from, to, zone, reading);
    // A lone calendar is the root itself; several at the top level come wrapped in an XROOT. A
    // calendar without events gives an empty vector, while nullopt means that no calendar was
    // found.
    switch (icalcomponent_isa(root.get())) {
        case ICAL_VCALENDAR_COMPONENT: reader.readCalendar(root.get()); break;
        case ICAL_XROOT_COMPONENT: {
            bool any = false;
            for (icalcomponent* c = icalcomponent_get_first_component(root.get(), ICAL_VCALENDAR_COMPONENT);
                 c != nullptr; c = icalcomponent_get_next_component(root.get(), ICAL_VCALENDAR_COMPONENT)) {
                reader.readCalendar(c);
                any = true;
            }
            if (!any) return std::nullopt;
            break;
        }
        default: return std::nullopt;
    }
    return reader.take();
}

}  // namespace brindlery::platform::calendar
