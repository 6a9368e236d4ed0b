#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "platform/dates/calendar.hpp"

using namespace brindlery::platform::dates;

namespace {

constexpr double hour = 3600;

Date at(const TimeZone& zone, int year, int month, int day, int h = 0, int m = 0, int s = 0) {
    return makeDate({.year = year, .month = month, .day = day, .hour = h, .minute = m, .second = s}, zone).value();
}

const TimeZone& zurich() {
    static const TimeZone zone = TimeZone::named("Europe/Zurich");
    return zone;
}

}  // namespace

TEST(Calendar, MakeDateAndComponentsAgreeWithKnownMoments) {
    EXPECT_EQ(at(TimeZone::utc(), 2001, 1, 1), Date{0});
    EXPECT_EQ(at(zurich(), 2025, 3, 3, 14, 5, 9), Date{762699909});
    EXPECT_EQ(components(Date{762699909}, zurich()),
              (DateComponents{.year = 2025, .month = 3, .day = 3, .hour = 14, .minute = 5, .second = 9, .weekday = 2}));
    // The same moment is already the next day further east.
    EXPECT_EQ(components(at(zurich(), 2025, 3, 7, 23, 59), TimeZone::named("Asia/Tokyo")).day, 8);
    // Weekdays count from Sunday = 1.
    EXPECT_EQ(components(at(zurich(), 2025, 3, 2, 12), zurich()).weekday, 1);
    EXPECT_EQ(components(at(zurich(), 2025, 3, 8, 12), zurich()).weekday, 7);
    // Fractions of a second before midnight still belong to the earlier day.
    EXPECT_EQ(components(at(zurich(), 2025, 3, 8).addingSeconds(-0.0001), zurich()).day, 7);
}

TEST(Calendar, MakeDateRollsOverAndResolvesClockChanges) {
    EXPECT_EQ(at(zurich(), 2025, 2, 29), at(zurich(), 2025, 3, 1));
    EXPECT_EQ(at(zurich(), 2024, 12, 32), at(zurich(), 2025, 1, 1));
    EXPECT_EQ(at(zurich(), 2025, 3, 0), at(zurich(), 2025, 2, 28));
    EXPECT_EQ(at(zurich(), 2025, 3, 7, 24), at(zurich(), 2025, 3, 8));
    // 02:30 does not exist on 30 March 2025: the clocks jump to 03:00 summer time (01:00 UTC).
    EXPECT_EQ(at(zurich(), 2025, 3, 30, 2, 30), Date{764989200});
    // 02:30 happens twice on 26 October 2025: the first time, still in summer time (00:30 UTC).
    EXPECT_EQ(at(zurich(), 2025, 10, 26, 2, 30), at(TimeZone::utc(), 2025, 10, 26, 0, 30));
    // Beyond the calendar, or fields large enough to wrap, give nothing.
    EXPECT_FALSE(makeDate({.year = 2025, .month = 1, .day = INT_MAX}, zurich()));
    EXPECT_FALSE(makeDate({.year = INT_MIN, .month = 1, .day = 1}, zurich()));
    EXPECT_FALSE(makeDate({.year = 6'000'000, .month = 1, .day = 1}, zurich()));
}

TEST(Calendar, StartOfDayIsLocalMidnight) {
    EXPECT_EQ(startOfDay(at(zurich(), 2025, 3, 29, 15), zurich()), at(zurich(), 2025, 3, 29));
    EXPECT_EQ(startOfDay(at(zurich(), 2025, 3, 29), zurich()), at(zurich(), 2025, 3, 29));
    EXPECT_EQ(startOfDay(at(zurich(), 2025, 3, 30).addingSeconds(-0.001), zurich()), at(zurich(), 2025, 3, 29));
    // The day in another zone starts elsewhere.
    EXPECT_EQ(startOfDay(Date{762699909}, TimeZone::utc()), at(TimeZone::utc(), 2025, 3, 3));
}

// Where a clock change skips midnight, the day starts at the first moment after it.
TEST(Calendar, StartOfDayWhenMidnightIsSkipped) {
    const TimeZone saoPaulo = TimeZone::named("America/Sao_Paulo");
    const Date nov4Start{562993200};  // 2018-11-04 01:00 -02 = 03:00 UTC
    EXPECT_EQ(startOfDay(Date{562993200 + 10 * hour}, saoPaulo), nov4Start);
    EXPECT_EQ(startOfDay(at(TimeZone::utc(), 2018, 11, 3, 12), 1, saoPaulo), nov4Start);
    EXPECT_EQ(components(nov4Start, saoPaulo).hour, 1);
    EXPECT_EQ(startOfDay(nov4Start, 1, saoPaulo)->since(nov4Start), 23 * hour);

    const TimeZone beirut = TimeZone::named("Asia/Beirut");
    EXPECT_EQ(startOfDay(at(beirut, 2025, 3, 30, 12), beirut), Date{764978400});  // 2025-03-29 22:00 UTC
}

TEST(Calendar, StartOfDayShiftedCountsCalendarDays) {
    const Date afternoon = at(zurich(), 2025, 3, 29, 15);
    const Date start = at(zurich(), 2025, 3, 29);
    EXPECT_EQ(startOfDay(afternoon, 1, zurich()), at(zurich(), 2025, 3, 30));
    EXPECT_EQ(startOfDay(afternoon, 2, zurich()), at(zurich(), 2025, 3, 31));
    EXPECT_EQ(startOfDay(afternoon, 2, zurich())->since(start), 47 * hour);
    EXPECT_EQ(startOfDay(afternoon, -29, zurich()), at(zurich(), 2025, 2, 28));
    EXPECT_EQ(startOfDay(afternoon, 365, zurich()), at(zurich(), 2026, 3, 29));
    // Autumn: 26 October 2025 lasts 25 hours.
    EXPECT_EQ(startOfDay(at(zurich(), 2025, 10, 26, 9), 1, zurich())->since(at(zurich(), 2025, 10, 26)), 25 * hour);
}

TEST(Calendar, AddingDaysKeepsTheWallClock) {
    const Date before = at(zurich(), 2025, 3, 29, 15, 30, 20).addingSeconds(0.25);
    const auto after = addingDays(before, 1, zurich());
    ASSERT_TRUE(after);
    EXPECT_EQ(after->since(before), 23 * hour);
    EXPECT_EQ(components(*after, zurich()),
              (DateComponents{.year = 2025, .month = 3, .day = 30, .hour = 15, .minute = 30, .second = 20, .weekday = 1}));
    EXPECT_EQ(addingDays(before, -1, zurich())->since(before), -24 * hour);
    // Landing in the skipped hour moves to its end.
    EXPECT_EQ(addingDays(at(zurich(), 2025, 3, 29, 2, 30), 1, zurich()), Date{764989200});
}

TEST(Calendar, DatesTheCalendarCannotHoldGiveNothing) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    for (const double seconds : {nan, inf, -inf, 1e300, -1e300}) {
        EXPECT_FALSE(startOfDay(Date{seconds}, zurich())) << seconds;
        EXPECT_FALSE(startOfDay(Date{seconds}, 3, zurich())) << seconds;
        EXPECT_FALSE(addingDays(Date{seconds}, 1, zurich())) << seconds;
        // Components and day tests stay defined (clamped) rather than failing.
        EXPECT_NO_THROW(components(Date{seconds}, zurich()));
    }
    EXPECT_FALSE(startOfDay(Date{0}, INT_MAX, zurich()));
    EXPECT_FALSE(startOfDay(Date{0}, INT_MIN, zurich()));
    EXPECT_FALSE(addingDays(Date{0}, INT_MAX, zurich()));
}

TEST(Calendar, SameDayAndJulianDay) {
    EXPECT_TRUE(isSameDay(at(zurich(), 2025, 3, 7), at(zurich(), 2025, 3, 7, 23, 59, 59), zurich()));
    EXPECT_FALSE(isSameDay(at(zurich(), 2025, 3, 7, 23, 59, 59), at(zurich(), 2025, 3, 8), zurich()));
    // 23:30 and 00:30 UTC are the same day in Zurich but not in UTC.
    const Date late = at(TimeZone::utc(), 2025, 3, 6, 23, 30);
    const Date early = at(TimeZone::utc(), 2025, 3, 7, 0, 30);
    EXPECT_TRUE(isSameDay(late, early, zurich()));
    EXPECT_FALSE(isSameDay(late, early, TimeZone::utc()));

    EXPECT_EQ(julianDay(at(TimeZone::utc(), 2000, 1, 1, 12), TimeZone::utc()), 2451545);
    EXPECT_EQ(julianDay(at(zurich(), 2025, 3, 8), zurich()) - julianDay(at(zurich(), 2025, 3, 7, 23, 59), zurich()), 1);
}
