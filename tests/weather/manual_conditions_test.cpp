/*
 * Checks the form for entering a day's weather by hand, from single pieces to the whole screen.
 * Codes are sorted into sky classes, typed text is parsed as strict integers, and the form builds
 * a forecast only when the ranges hold and a sky is chosen. The last test drives the form through
 * a UI probe, where applying hands over the forecast and then dismisses the screen.
 */
#include <gtest/gtest.h>

#include "ui/probe.hpp"
#include "weather/manual_conditions.hpp"

namespace brindlery::weather {
namespace {

TEST(SkyTest, ClassesOfWeatherCodes) {
    struct Case {
        std::int64_t code;
        Sky sky;
    };
    // Classes are not plain number ranges: 55 is rain but 56 is freezing rain, and gaps such as 4
    // or 60 stay unspecified instead of joining a neighbour.
    for (const Case c : {Case{0, Sky::clear}, {1, Sky::clear}, {2, Sky::cloudy}, {3, Sky::cloudy}, {45, Sky::foggy},
                         {48, Sky::foggy}, {51, Sky::rainy}, {55, Sky::rainy}, {63, Sky::rainy}, {81, Sky::rainy},
                         {56, Sky::freezingRain}, {67, Sky::freezingRain}, {71, Sky::snowy}, {77, Sky::snowy},
                         {86, Sky::snowy}, {95, Sky::stormy}, {99, Sky::stormy}, {4, Sky::unspecified},
                         {60, Sky::unspecified}, {-1, Sky::unspecified}, {100, Sky::unspecified}}) {
        EXPECT_EQ(skyOf(c.code), c.sky) << c.code;
    }
    EXPECT_EQ(label(Sky::freezingRain), "Pluie verglaçante");
    EXPECT_EQ(icon(Sky::unspecified), "thermometer.medium");
    for (Sky s : skyCases) EXPECT_EQ(skyFromRaw(rawValue(s)), s);
    EXPECT_EQ(skyFromRaw("Clear"), std::nullopt);
}

TEST(ManualConditionsTest, StrictIntegers) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> value;
    };
    // One leading sign and leading zeros are accepted; spaces, decimal marks and non-ASCII digits
    // are not. Both 64-bit limits parse, and one step beyond either gives no value instead of
    // wrapping or clamping.
    for (const Case c : {Case{"5", 5}, {"+5", 5}, {"-12", -12}, {"007", 7}, {"", std::nullopt}, {"+", std::nullopt},
                         {" 5", std::nullopt}, {"5 ", std::nullopt}, {"2.5", std::nullopt}, {"2,5", std::nullopt},
                         {"٣", std::nullopt}, {"9223372036854775807", INT64_MAX},
                         {"-9223372036854775808", INT64_MIN}, {"9223372036854775808", std::nullopt},
                         {"-9223372036854775809", std::nullopt}, {"99999999999999999999", std::nullopt}}) {
        EXPECT_EQ(parseInteger(c.text), c.value) << c.text;
    }
}

TEST(ManualConditionsTest, ValueRanges) {
    struct Case {
        const char *low, *high, *rain, *wind;
        bool ok;
    };
    // The accepted limits are -90 for the low, 65 for the high, 0 to 100 for rain and 0 to 400 for
    // wind. Low may equal high but not exceed it, so 10/10 passes and 10/9 fails.
    const Case cases[] = {
        {"10", "10", "0", "0", true},     {"10", "9", "0", "0", false},   {"-90", "65", "100", "400", true},
        {"-91", "0", "0", "0", false},    {"0", "66", "0", "0", false},   {"0", "0", "101", "0", false},
        {"0", "0", "-1", "0", false},     {"0", "0", "0", "401", false},  {"0", "0", "0", "-1", false},
        {"+5", "7", "50", "12", true},    {"", "7", "50", "12", false},   {"5", "7", "50", "1 2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.low) + " " + c.high + " " + c.rain + " " + c.wind);
        ManualConditions form("mardi 10 juin", std::nullopt, [](model::Forecast) {});
        form.low = c.low;
        form.high = c.high;
        form.rain = c.rain;
        form.wind = c.wind;
        // A valid sky is set first so that the numbers alone decide this result.
        form.code = 61;
        EXPECT_EQ(form.value().has_value(), c.ok);
        form.code.reset();
        EXPECT_FALSE(form.value());  // a sky is required too
    }
    ManualConditions form("", std::nullopt, [](model::Forecast) {});
    form.low = "+5";
    form.high = "7";
    form.rain = "50";
    form.wind = "12";
    form.code = 2;
    EXPECT_EQ(form.value(), (model::Forecast{5, 7, 50, 12, 2}));
}

TEST(ManualConditionsTest, FilledFromASourceWithItsPreciseCode) {
    ManualConditions empty("", std::nullopt, [](model::Forecast) {});
    EXPECT_EQ(empty.low + empty.high + empty.rain + empty.wind, "");
    EXPECT_FALSE(empty.code);
    // Without a source, the choices hold one representative code for each sky offered.
    EXPECT_EQ(empty.choices(), (std::vector<std::int64_t>{0, 3, 45, 61, 66, 71, 95}));

    // Halves round away from zero, so -2.5 fills "-3" and 12.5 fills "13". The source's code 2
    // takes the place of 3, the usual cloudy choice, so the exact code survives an unchanged form.
    ManualConditions cloudy("", model::Forecast{-2.5, 2.5, 40, 12.5, 2}, [](model::Forecast) {});
    EXPECT_EQ(cloudy.low, "-3");
    EXPECT_EQ(cloudy.high, "3");
    EXPECT_EQ(cloudy.rain, "40");
    EXPECT_EQ(cloudy.wind, "13");
    EXPECT_EQ(cloudy.code, 2);
    EXPECT_EQ(cloudy.choices(), (std::vector<std::int64_t>{0, 2, 45, 61, 66, 71, 95}));
    EXPECT_EQ(cloudy.value(), (model::Forecast{-3, 3, 40, 13, 2}));

    // Code 7 belongs to no sky class, so it is not carried over and the form stays invalid
    // although its four numbers are fine.
    ManualConditions odd("", model::Forecast{1, 2, 3, 4, 7}, [](model::Forecast) {});
    EXPECT_FALSE(odd.code);
    EXPECT_FALSE(odd.value());
}

TEST(ManualConditionsTest, ApplyIsEnabledOnlyForValidInputThenHandsTheForecastAndLeaves) {
    std::vector<model::Forecast> applied;
    ManualConditions form("mardi 10 juin", model::Forecast{4, 12, 10, 8, 7}, [&](model::Forecast f) { applied.push_back(f); });
    int dismissed = 0;
    ui::Environment env;
    ui::Probe probe(form, env);
    probe.window().environment().dismiss = [&dismissed] { ++dismissed; };
    probe.settle();
    EXPECT_TRUE(probe.shows("mardi 10 juin"));
    EXPECT_FALSE(probe.tap("Appliquer à cette journée"));  // unspecified code: no sky yet
    EXPECT_TRUE(probe.pick("manual.sky", "Nuageux"));
    // A decimal comma fails the integer parser, which disables the button again even though a sky
    // is now chosen.
    EXPECT_TRUE(probe.type("manual.wind", "8,5"));
    EXPECT_FALSE(probe.tap("Appliquer à cette journée"));
    EXPECT_TRUE(probe.type("manual.wind", "9"));
    EXPECT_TRUE(probe.tap("Appliquer à cette journée"));
    // Picking "Nuageux" gives the default code 3, since the source's 7 had no class to keep. A
    // single entry also shows that the two refused taps handed over nothing.
    EXPECT_EQ(applied, (std::vector<model::Forecast>{{4, 12, 10, 9, 3}}));
    EXPECT_EQ(dismissed, 1);
}

}  // namespace
}  // namespace brindlery::weather
