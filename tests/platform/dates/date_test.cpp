/*
 * Checks moments held as a double count of seconds from 2001-01-01 UTC: conversion to and from
 * Unix time and std::chrono, the replaceable clock behind now(), and exact survival through JSON.
 * The clock hook is shared state, so the test that installs hooks keeps them in nested scopes and
 * then checks that the real time is back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include <nlohmann/json.hpp>

#include "platform/dates/date.hpp"

using namespace brindlery::platform::dates;

TEST(Date, UnixAndReferenceAgree) {
    EXPECT_EQ(Date::fromUnix(978307200.0), Date{0});
    EXPECT_EQ(Date{0}.unixTime(), 978307200.0);
    EXPECT_EQ(Date::fromUnix(0).seconds, -978307200.0);
    EXPECT_EQ(Date{10}.since(Date{4}), 6.0);
    EXPECT_LT(Date{1}, Date{1.5});
}

TEST(Date, ChronoRoundTripKeepsSubSeconds) {
    using namespace std::chrono;
    const system_clock::time_point reference{seconds{978307200}};
    EXPECT_EQ(Date::fromTimePoint(reference), Date{0});
    EXPECT_EQ(Date{0}.timePoint(), reference);

    const auto point = reference + hours{24 * 9000} + microseconds{123456};
    const Date date = Date::fromTimePoint(point);
    // Near 7.8e8 a double steps by about 1.2e-7 s, so the trip back can miss by some nanoseconds;
    // the cast to microseconds below truncates that to 0.
    EXPECT_DOUBLE_EQ(date.seconds, 9000 * 86400 + 0.123456);
    EXPECT_EQ(duration_cast<microseconds>(date.timePoint() - point).count(), 0);
    // Before the reference moment, the fraction still counts forward from the whole second.
    EXPECT_DOUBLE_EQ(Date::fromTimePoint(reference - milliseconds{1500}).seconds, -1.5);
}

TEST(Date, TimePointSaturatesInsteadOfOverflowing) {
    using std::chrono::system_clock;
    EXPECT_EQ(Date{1e300}.timePoint(), system_clock::time_point::max());
    EXPECT_EQ(Date{-1e300}.timePoint(), system_clock::time_point::min());
    EXPECT_EQ(Date{std::numeric_limits<double>::infinity()}.timePoint(), system_clock::time_point::max());
    EXPECT_EQ(Date{std::nan("")}.timePoint(), system_clock::time_point{});
}

TEST(Date, NowFollowsTheClockHookAndComesBack) {
    {
        // Declared before the hook, which captures it by reference: changing it moves the clock
        // without a new hook.
        double pinned = 1000.25;
        ScopedClockHook hook([&] { return Date{pinned}; });
        EXPECT_EQ(Date::now(), Date{1000.25});
        pinned = 2000;
        EXPECT_EQ(Date::now(), Date{2000});
        {
            ScopedClockHook inner([] { return Date{7}; });
            EXPECT_EQ(Date::now(), Date{7});
        }
        EXPECT_EQ(Date::now(), Date{2000});
    }
    const Date system = Date::fromTimePoint(std::chrono::system_clock::now());
    EXPECT_LT(std::fabs(Date::now().since(system)), 5.0);
    EXPECT_GT(Date::now(), Date{7e8});  // after 2023
}

// Stored moments are compared exactly after a trip through the library file.
TEST(Date, SurvivesJsonNumberRoundTripExactly) {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> spread(-4e9, 4e9);
    // Includes the double just above 7.5e8 and the smallest and largest positive doubles.
    // EXPECT_EQ is deliberate below, since EXPECT_DOUBLE_EQ would accept a neighbouring value.
    std::vector<double> values{0.0, -0.0, 0.1, 1.0 / 3.0, 7.5e8 + 0.123456789, -978307200.000001,
                               std::nextafter(7.5e8, 1e9), 5e-324, 1.7976931348623157e308};
    for (int i = 0; i < 2000; ++i) values.push_back(spread(random));
    values.push_back(Date::now().seconds);
    for (const double seconds : values) {
        const nlohmann::json written = {{"deletedAt", Date{seconds}.seconds}};
        const auto read = nlohmann::json::parse(written.dump());
        EXPECT_EQ(Date{read.at("deletedAt").get<double>()}, Date{seconds}) << written.dump();
    }
}
