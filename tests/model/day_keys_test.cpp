/*
 * Checks the functions that turn an instant into calendar text and move it by whole days, all
 * judged in the device's current time zone. The fixture pins Zurich around each test, and some
 * tests nest another zone in a scope of their own, after which the outer one applies again. The
 * hard cases are days that are not 24 hours long, a day without a midnight, dates the calendar
 * cannot handle and calls from several threads at once.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/day_keys.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"

using namespace brindlery::model;
namespace dates = brindlery::platform::dates;

namespace {

constexpr double hour = 3600;

class DayKeys : public ::testing::Test {
protected:
    dates::ScopedDeviceTimeZone zone{dates::TimeZone::named("Europe/Zurich")};

    // Reads the device zone at the time of the call, so inside a nested zone the same arguments
    // give another instant.
    static Date local(int year, int month, int day, int h = 0, int m = 0) {
        return dates::makeDate({.year = year, .month = month, .day = day, .hour = h, .minute = m},
                               dates::deviceTimeZone())
            .value();
    }
};

}  // namespace

TEST_F(DayKeys, KeyChangesAtLocalMidnight) {
    EXPECT_EQ(dayKey(local(2025, 3, 7, 23, 59)), "2025-03-07");
    // 59.999 seconds after 23:59 is one millisecond before midnight, the last moment that must
    // still carry the old key.
    EXPECT_EQ(dayKey(local(2025, 3, 7, 23, 59).addingSeconds(59.999)), "2025-03-07");
    EXPECT_EQ(dayKey(local(2025, 3, 8)), "2025-03-08");
    EXPECT_EQ(shortDate(local(2025, 3, 8), "yyyy-MM-dd"), dayKey(local(2025, 3, 8)));
}

TEST_F(DayKeys, KeyFollowsTheDeviceZone) {
    const Date lateInZurich = local(2025, 3, 7, 23, 30);  // 22:30 UTC
    EXPECT_EQ(dayKey(lateInZurich), "2025-03-07");
    {
        dates::ScopedDeviceTimeZone tokyo(dates::TimeZone::named("Asia/Tokyo"));
        // 22:30 UTC is 07:30 on the 8th in Tokyo but 17:30 on the 7th in New York, so one instant
        // has two keys.
        EXPECT_EQ(dayKey(lateInZurich), "2025-03-08");
    }
    {
        dates::ScopedDeviceTimeZone newYork(dates::TimeZone::named("America/New_York"));
        EXPECT_EQ(dayKey(local(2025, 3, 8, 0, 30)), "2025-03-08");  // made in New York's zone
        EXPECT_EQ(dayKey(lateInZurich), "2025-03-07");
    }
    EXPECT_EQ(dayKey(lateInZurich), "2025-03-07");
}

TEST_F(DayKeys, ZeroPadded) {
    EXPECT_EQ(dayKey(local(2025, 1, 5, 12)), "2025-01-05");
    EXPECT_EQ(shortDate(local(2025, 1, 5, 8, 7), "yyyy-MM-dd-HHmmss"), "2025-01-05-080700");
    EXPECT_EQ(dayKey(local(987, 6, 5, 12)), "0987-06-05");
}

TEST_F(DayKeys, FrenchNamesAndCopiedLetters) {
    EXPECT_EQ(shortDate(local(2025, 3, 3, 9), "EEEE d MMMM"), "lundi 3 mars");
    // "à" is not a pattern letter, so it is copied as it stands without quotes.
    EXPECT_EQ(shortDate(local(2025, 3, 3, 14, 5), "d MMM à HH:mm"), "3 mars à 14:05");
    EXPECT_EQ(shortDate(local(2025, 12, 24, 9), "EEE d MMM yyyy"), "mer. 24 déc. 2025");
    EXPECT_STREQ(fr().getName(), "fr_CH");
    // Equal addresses show that one shared locale object is handed out on both calls.
    EXPECT_EQ(&fr(), &fr());
}

TEST_F(DayKeys, ShiftedAcrossTheSpringChange) {
    const Date afternoon = local(2025, 3, 29, 15);
    EXPECT_EQ(shifted(afternoon, 0), local(2025, 3, 29));
    EXPECT_EQ(shifted(afternoon, 1), local(2025, 3, 30));
    EXPECT_EQ(shifted(afternoon, 2), local(2025, 3, 31));
    // Clocks go forward on 30 March 2025, so these two days last 47 hours. Adding twice 86,400
    // seconds would land at 01:00 on the 31st instead of at its start.
    EXPECT_EQ(shifted(afternoon, 2).since(local(2025, 3, 29)), 47 * hour);
    EXPECT_EQ(shifted(afternoon, -1), local(2025, 3, 28));
    EXPECT_EQ(shifted(afternoon, -60), local(2025, 1, 28));
    EXPECT_EQ(shifted(local(2025, 3, 29), 0), local(2025, 3, 29));
}

TEST_F(DayKeys, ShiftedWhereMidnightIsSkipped) {
    dates::ScopedDeviceTimeZone saoPaulo(dates::TimeZone::named("America/Sao_Paulo"));
    const Date start = shifted(local(2018, 11, 4, 18), 0);
    EXPECT_EQ(start, Date{562993200});  // 01:00 local, the day's first moment
    EXPECT_EQ(dayKey(start), "2018-11-04");
    EXPECT_EQ(dayKey(start.addingSeconds(-0.001)), "2018-11-03");
    // Shifting in from the previous day must also land on 01:00, since 00:00 does not exist on
    // this date.
    EXPECT_EQ(shifted(local(2018, 11, 3, 18), 1), start);
}

TEST_F(DayKeys, ShiftedGivesTheDateBackWhenTheCalendarCannot) {
    EXPECT_EQ(shifted(Date{0}, INT_MAX), Date{0});
    EXPECT_EQ(shifted(Date{1e300}, 1), Date{1e300});
    // NaN is not equal to itself, so this case cannot be compared like the two above.
    EXPECT_TRUE(std::isnan(shifted(Date{std::nan("")}, 1).seconds));
}

TEST_F(DayKeys, SameTextFromManyThreads) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so the vector does not move while they run, and each thread
    // fills its own set. What they share is then the functions under test. A set drops equal
    // texts, so one entry after 200 rounds means the text did not change.
    std::vector<std::set<std::string>> seen(6);
    for (std::size_t t = 0; t < seen.size(); ++t) {
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < 200; ++i) {
                seen[t].insert(dayKey(Date{762699909}) + " " + shortDate(Date{762699909}, "EEEE d MMMM"));
                (void)fr();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& texts : seen) EXPECT_EQ(texts, (std::set<std::string>{"2025-03-03 lundi 3 mars"}));
}
