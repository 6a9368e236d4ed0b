/*
 * Covers reading iCalendar text into events, the store that reads a folder of such files, and the
 * fake store used by other tests. The reading tests pass text, a time window and a zone to
 * readIcs() and compare what falls inside the window. The store tests work on a real temporary
 * directory with a real-time runtime, and access must be granted before files are written, because
 * the grant is what creates the calendar folder.
 */
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/calendar/fake_calendar_store.hpp"
#include "platform/calendar/ics.hpp"
#include "platform/calendar/ics_calendar_store.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"
#include "platform/runtime/runtime.hpp"

namespace brindlery::platform::calendar {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const dates::TimeZone& zurich() {
    static const auto zone = dates::TimeZone::named("Europe/Zurich");
    return zone;
}

// The result of makeDate() is dereferenced unchecked, so only dates and times that exist may be
// passed.
Date at(int y, int mo, int d, int h = 0, int mi = 0, const dates::TimeZone& zone = zurich()) {
    return *dates::makeDate({y, mo, d, h, mi, 0, 0}, zone);
}

// Each event must end with its own line break, or the closing line would be glued to the last
// property.
std::string calendar(const std::string& events) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//tests//FR\r\n" + events + "END:VCALENDAR\r\n";
}

// A weekly meeting: one week left out, one moved to the next day, across the spring clock change.
const std::string weekly = calendar(
    "BEGIN:VEVENT\r\nUID:weekly@tests\r\nSUMMARY:Réunion client\r\n"
    "DTSTART;TZID=Europe/Zurich:20250303T100000\r\nDTEND;TZID=Europe/Zurich:20250303T110000\r\n"
    "RRULE:FREQ=WEEKLY;COUNT=6\r\nEXDATE;TZID=Europe/Zurich:20250317T100000\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:weekly@tests\r\nSUMMARY:Réunion client (déplacée)\r\n"
    "RECURRENCE-ID;TZID=Europe/Zurich:20250324T100000\r\n"
    "DTSTART;TZID=Europe/Zurich:20250325T140000\r\nDTEND;TZID=Europe/Zurich:20250325T150000\r\nEND:VEVENT\r\n");

TEST(ReadIcs, ExpandsAWeeklyRuleWithAnExclusionAndAMovedInstance) {
    // COUNT=6 gives 3, 10, 17, 24 and 31 March and 7 April. The excluded 17th still uses up one of
    // the six, and the 24th is replaced by the second entry, which shares the UID and names the
    // slot it takes over through RECURRENCE-ID. Five remain.
    auto events = readIcs(weekly, at(2025, 3, 1), at(2025, 4, 15), zurich());
    ASSERT_TRUE(events);
    std::vector<Date> starts;
    for (const auto& e : *events) {
        starts.push_back(*e.startDate);
        EXPECT_EQ(e.endDate->since(*e.startDate), 3600);
        EXPECT_FALSE(e.isAllDay);
    }
    // Sorting keeps the comparison independent of where the moved instance comes in the result.
    std::sort(starts.begin(), starts.end());
    // 31 March is after the clock change: still 10:00 on the wall.
    const std::vector<Date> expected{at(2025, 3, 3, 10), at(2025, 3, 10, 10), at(2025, 3, 25, 14),
                                     at(2025, 3, 31, 10), at(2025, 4, 7, 10)};
    EXPECT_EQ(starts, expected);
    auto moved = std::find_if(events->begin(), events->end(), [](const Event& e) { return e.startDate == at(2025, 3, 25, 14); });
    EXPECT_EQ(moved->title, "Réunion client (déplacée)");

    // Only the occurrences overlapping the window come back.
    auto week = readIcs(weekly, at(2025, 3, 9), at(2025, 3, 16), zurich());
    ASSERT_EQ(week->size(), 1u);
    EXPECT_EQ((*week)[0].startDate, at(2025, 3, 10, 10));
}

TEST(ReadIcs, AllDayUtcFloatingStatusAndAttendees) {
    const auto text = calendar(
        "BEGIN:VEVENT\r\nUID:a\r\nSUMMARY:Vacances\r\nDTSTART;VALUE=DATE:20250314\r\nDTEND;VALUE=DATE:20250317\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:b\r\nSUMMARY:Gala\r\nSTATUS:CANCELLED\r\nDTSTART:20250320T090000Z\r\n"
        "DURATION:PT2H\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:c\r\nSUMMARY:Padel\r\nDTSTART:20250321T190000\r\n"
        "ATTENDEE;PARTSTAT=DECLINED:MAILTO:Me@Example.ch\r\nATTENDEE;PARTSTAT=ACCEPTED:mailto:ami@example.ch\r\n"
        "END:VEVENT\r\n"
        "BEGIN:VEVENT\r\nUID:d\r\nDTSTART;VALUE=DATE:20250322\r\nEND:VEVENT\r\n");
    IcsReading reading;
    // The address is given in lower case while the text has capitals and an upper-case scheme. The
    // match ignores both, and the participant comes out without the scheme and in lower case.
    reading.userAddresses = {"me@example.ch"};
    auto events = readIcs(text, at(2025, 3, 10), at(2025, 3, 30), zurich(), reading);
    ASSERT_TRUE(events);
    ASSERT_EQ(events->size(), 4u);
    const auto& holiday = (*events)[0];
    EXPECT_TRUE(holiday.isAllDay);
    EXPECT_EQ(holiday.startDate, at(2025, 3, 14));
    // The end date is exclusive, so midnight on the 17th closes a holiday whose last day is the
    // 16th.
    EXPECT_EQ(holiday.endDate, at(2025, 3, 17));
    const auto& gala = (*events)[1];
    // A cancelled event is returned with its status, which leaves it to the caller to pass over
    // it.
    EXPECT_EQ(gala.status, EventStatus::cancelled);
    EXPECT_EQ(gala.startDate, at(2025, 3, 20, 9, 0, dates::TimeZone::utc()));
    // There is no DTEND here; the end is the start plus PT2H, or 7200 seconds.
    EXPECT_EQ(gala.endDate->since(*gala.startDate), 7200);
    const auto& padel = (*events)[2];
    EXPECT_EQ(padel.startDate, at(2025, 3, 21, 19));  // floating: the device zone
    ASSERT_EQ(padel.attendees.size(), 2u);
    EXPECT_EQ(padel.attendees[0], (Participant{"me@example.ch", true, ParticipantStatus::declined}));
    EXPECT_EQ(padel.attendees[1], (Participant{"ami@example.ch", false, ParticipantStatus::accepted}));
    const auto& untitled = (*events)[3];
    // A missing SUMMARY stays distinct from an empty title.
    EXPECT_EQ(untitled.title, std::nullopt);
    EXPECT_EQ(untitled.endDate, at(2025, 3, 23));  // an all-day event without end lasts its day
}

TEST(ReadIcs, TextThatIsNoCalendarGivesNothing) {
    // The last text holds a null byte, so its length is given: 15 letters and signs, the null and
    // the x make 17. Without it the string would stop before the null. Text that is no calendar
    // gives nullopt, whereas a calendar with no event in the window gives an empty list.
    for (const std::string& text : std::vector<std::string>{"", "bonjour", "BEGIN:VTODO\r\nEND:VTODO\r\n",
                                                            std::string("BEGIN:VCALENDAR\0x", 17)})
        EXPECT_EQ(readIcs(text, at(2025, 3, 1), at(2025, 4, 1), zurich()), std::nullopt) << text;
}

TEST(ReadIcs, AnEndlessRuleStaysBounded) {
    // One occurrence per second since 1970 means over 1.7 billion steps before the window in 2025.
    // The reader has to give up long before that, and the event then yields nothing while the
    // calendar itself still counts as read.
    const auto text = calendar(
        "BEGIN:VEVENT\r\nUID:s\r\nSUMMARY:Yoga\r\nDTSTART:19700101T000000Z\r\nRRULE:FREQ=SECONDLY\r\nEND:VEVENT\r\n");
    auto events = readIcs(text, at(2025, 3, 1), at(2025, 3, 2), zurich());
    ASSERT_TRUE(events);
    EXPECT_TRUE(events->empty());
}

// ---- The folder store ---------------------------------------------------------------------------

class Folder {
public:
    Folder() {
        // mkdtemp() writes the final name over the X characters, so it needs a writable string,
        // and the path can be taken only afterwards.
        std::string pattern = (fs::temp_directory_path() / "calendars-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        // One test strips the folder of its permissions, and removal needs them to list what is
        // inside. The error codes keep the destructor from throwing.
        fs::permissions(path_ / "Calendars", fs::perms::owner_all, ignored);
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    void write(const fs::path& file, const std::string& text) const {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    fs::path path_;
};

class IcsStoreTest : public ::testing::Test {
protected:
    IcsStoreTest()
        : zone_(zurich()),
          rt(rtm()),
          defaults(folder.path() / "defaults.json", [this](auto job) { rt.post(std::move(job)); }) {}

    // Real time is needed because folder changes are announced by the file system and not by a
    // clock the test could move.
    static runtime::RuntimeOptions rtm() { return runtime::RuntimeOptions::realMode(1); }

    fs::path calendars() const { return folder.path() / "Calendars"; }

    // Each call builds a fresh store on the same settings and folder, which is how a second run of
    // the program is imitated.
    std::unique_ptr<IcsCalendarStore> make() {
        auto options = IcsCalendarStore::options(defaults, calendars());
        return std::make_unique<IcsCalendarStore>(options, &defaults, [this](auto job) { rt.post(std::move(job)); });
    }

    bool grant(IcsCalendarStore& store) {
        auto task = store.requestFullAccess();
        EXPECT_TRUE(rt.runUntil([&] { return task.done(); }, 2s));
        return task.result();
    }

    // Members are built in this order whatever the initialiser list says: the settings need the
    // folder's path and post their jobs to the runtime, so both come first and are destroyed after
    // them.
    Folder folder;
    dates::ScopedDeviceTimeZone zone_;
    runtime::Runtime rt;
    defaults::UserDefaults defaults;
};

TEST_F(IcsStoreTest, AccessIsGrantedOnRequestKeptInTheSettingsAndLostWithTheFolder) {
    auto store = make();
    EXPECT_EQ(store->authorizationStatus(), AuthorizationStatus::notDetermined);
    EXPECT_TRUE(store->events(at(2025, 3, 1), at(2025, 4, 1)).empty());
    EXPECT_TRUE(grant(*store));
    EXPECT_TRUE(fs::is_directory(calendars()));
    EXPECT_EQ(store->authorizationStatus(), AuthorizationStatus::fullAccess);
    EXPECT_EQ(defaults.get<bool>(IcsCalendarStore::accessKey).value, true);

    // A new run reads the grant back.
    auto again = make();
    EXPECT_EQ(again->authorizationStatus(), AuthorizationStatus::fullAccess);

    // The stored grant is still true at this point; the unreadable folder overrides it.
    fs::permissions(calendars(), fs::perms::none);
    if (::access(calendars().c_str(), R_OK) != 0) {  // root reads everything
        EXPECT_EQ(again->authorizationStatus(), AuthorizationStatus::denied);
    }
}

TEST_F(IcsStoreTest, ReadsEveryCalendarFilePassingOverBrokenAndOtherFiles) {
    auto store = make();
    ASSERT_TRUE(grant(*store));
    folder.write(calendars() / "travail.ics", weekly);
    folder.write(calendars() / "broken.ics", "BEGIN:VCALENDAR\r\n\x01\x02 pas un calendrier");
    folder.write(calendars() / "garbage.ICS", "\x89PNG\r\n");
    // This event is valid and falls inside the window, so its absence below shows that the file's
    // extension decides. The directory named like a calendar must be passed over too.
    folder.write(calendars() / "notes.txt",
                 calendar("BEGIN:VEVENT\r\nUID:x\r\nSUMMARY:Gala\r\nDTSTART:20250310T120000Z\r\nEND:VEVENT\r\n"));
    fs::create_directory(calendars() / "sub.ics");
    folder.write(calendars() / "perso.ics",
                 calendar("BEGIN:VEVENT\r\nUID:p\r\nSUMMARY:Brunch\r\nDTSTART;VALUE=DATE:20250309\r\nEND:VEVENT\r\n"));
    auto events = store->events(at(2025, 3, 8), at(2025, 3, 15));
    std::set<std::string> ids;
    for (const auto& e : events) ids.insert(e.identifier);
    EXPECT_EQ(ids, (std::set<std::string>{"weekly@tests", "p"}));
}

TEST_F(IcsStoreTest, AnnouncesChangesOfTheFolderOnTheMainQueue) {
    auto store = make();
    ASSERT_TRUE(grant(*store));
    int changes = 0;
    auto subscription = store->subscribeChanges([&] { ++changes; });
    folder.write(calendars() / "new.ics", weekly);
    // One write may be announced more than once, so the test waits for at least one change and not
    // for an exact count.
    EXPECT_TRUE(rt.runUntil([&] { return changes > 0; }, 5s));
    subscription.reset();
    const int seen = changes;
    folder.write(calendars() / "other.ics", weekly);
    // The condition is never met, so this just runs the loop for 200 ms, leaving time for an
    // unwanted announcement to arrive.
    rt.runUntil([] { return false; }, 200ms);
    EXPECT_EQ(changes, seen);
}

TEST(FakeCalendarStore, AnswersTheRequestOnlyWhenNotDeterminedOrWriteOnly) {
    runtime::Runtime rt(runtime::RuntimeOptions::manualMode());
    FakeCalendarStore store;
    store.answer = AuthorizationStatus::denied;
    // Write access alone does not allow reading, so the request is still put and the prepared
    // refusal becomes the new status.
    store.setStatus(AuthorizationStatus::writeOnly);
    auto task = store.requestFullAccess();
    rt.runUntilIdle();
    EXPECT_FALSE(task.result());
    EXPECT_EQ(store.authorizationStatus(), AuthorizationStatus::denied);
}

}  // namespace
}  // namespace brindlery::platform::calendar
