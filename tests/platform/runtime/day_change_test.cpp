#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/runtime/runtime.hpp"

namespace brindlery::platform::runtime {
namespace {

using namespace std::chrono_literals;

TEST(DayChange, TriggerDeliversOnTheMainQueueToCurrentSubscribers) {
    Runtime rt(RuntimeOptions::manualMode());
    int first = 0, second = 0;
    auto a = rt.dayChange().subscribe([&] { ++first; });
    auto b = rt.dayChange().subscribe([&] {
        ++second;
        a.reset();  // ending another subscription during delivery is safe
    });
    EXPECT_FALSE(rt.dayChange().watching());  // no real timer in the manual mode
    rt.dayChange().trigger();
    EXPECT_EQ(first + second, 0);
    rt.runUntilIdle();
    EXPECT_EQ(second, 1);
    EXPECT_LE(first, 1);
    rt.dayChange().trigger();
    rt.runUntilIdle();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    b.reset();
    rt.dayChange().trigger();
    rt.runUntilIdle();
    EXPECT_EQ(second, 2);
}

TEST(DayChange, RealTimerFiresAtTheComputedMidnightAndRearms) {
    auto options = RuntimeOptions::realMode(1);
    // A "midnight" a few milliseconds ahead each time, so that the real timerfd path runs quickly.
    options.nextMidnight = [](WallTime now) { return now + 30ms; };
    Runtime rt(std::move(options));
    int changes = 0;
    auto sub = rt.dayChange().subscribe([&] { ++changes; });
    EXPECT_TRUE(rt.dayChange().watching());
    ASSERT_TRUE(rt.runUntil([&] { return changes >= 2; }, 5s));
}

TEST(DayChange, AMidnightThatIsNotAheadDoesNotSpin) {
    auto options = RuntimeOptions::realMode(1);
    options.nextMidnight = [](WallTime now) { return now - 1s; };
    Runtime rt(std::move(options));
    int changes = 0;
    auto sub = rt.dayChange().subscribe([&] { ++changes; });
    rt.runUntil([] { return false; }, 100ms);
    EXPECT_EQ(changes, 0);  // pushed one second ahead, not fired in a loop
}

// Runs with the zone given, then puts the previous TZ back.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (auto old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (previous_) setenv("TZ", previous_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

WallTime utc(int y, int mo, int d, int h, int mi) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

TEST(NextLocalMidnight, FollowsTheZoneAcrossDaylightSavingChanges) {
    ZoneScope zone("Europe/Zurich");
    struct Case {
        WallTime now;
        WallTime expected;
    };
    const Case cases[] = {
        {utc(2025, 1, 6, 8, 0), utc(2025, 1, 6, 23, 0)},     // winter: UTC+1
        {utc(2025, 3, 29, 11, 0), utc(2025, 3, 29, 23, 0)},  // the night the clocks go forward
        {utc(2025, 3, 30, 10, 0), utc(2025, 3, 30, 22, 0)},  // first summer day: UTC+2
        {utc(2025, 10, 25, 10, 0), utc(2025, 10, 25, 22, 0)},
        {utc(2025, 10, 26, 10, 0), utc(2025, 10, 26, 23, 0)},  // back to winter
        {utc(2025, 1, 6, 23, 0), utc(2025, 1, 7, 23, 0)},      // exactly at midnight: the next one
    };
    for (const auto& c : cases) EXPECT_EQ(nextLocalMidnight(c.now), c.expected);
}

}  // namespace
}  // namespace brindlery::platform::runtime
