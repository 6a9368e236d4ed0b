/*
 * Checks how the service's JSON answers become days and places, without any network. A forecast
 * answer is decoded, then its hourly entries are grouped by local day and the hours 7 to 20 are
 * reduced to one forecast per complete day. Wrong JSON types fail in decoding, while a well-formed
 * answer that yields no usable days fails in the reduction with a different error. City answers
 * are decoded and turned into a short list of distinct, labelled places.
 */
#include <gtest/gtest.h>

#include "hourly_fixture.hpp"
#include "weather/weather_issue.hpp"
#include "platform/json/json_issue.hpp"
#include "weather/open_meteo.hpp"

namespace brindlery::weather {
namespace {

using testing::Hourly;
namespace dates = platform::dates;

Days reduce(const Hourly& h) { return OpenMeteo::Response::decode(h.text()).daytime(); }

// Only a WeatherError is caught, so a JsonError from decoding escapes and fails the test: the
// answer has to decode and then be refused by the reduction. FAIL() returns from the function,
// which is why this is a void helper.
void expectUnparsable(const Hourly& h) {
    try {
        reduce(h);
        FAIL() << "reduced";
    } catch (const WeatherError& e) {
        EXPECT_EQ(e.code(), WeatherIssue::cannotParseResponse);
    }
}

TEST(Daytime, SevenFullDaysKeyedInThePlacesZone) {
    const auto days = reduce(Hourly::from("Europe/Zurich", 2025, 6, 10));
    ASSERT_EQ(days.size(), 7u);
    EXPECT_EQ(days.begin()->first, 20250610);
    EXPECT_EQ(days.rbegin()->first, 20250616);
    // The fixture's temperature equals the local hour, so low 7 and high 20 reveal exactly which
    // hours were counted. The extra 169th entry is midnight of 17 June and adds no eighth day.
    for (const auto& [key, f] : days) EXPECT_EQ(f, (model::Forecast{7, 20, 10, 5, 1})) << key;
}

// Across both clock changes every day still has hours 7 to 20 in local time; a reduction that kept
// one offset for the whole answer would read 6 h or 21 h as daytime after the change.
TEST(Daytime, LocalHoursFollowTheClockChanges) {
    // Seven days from 27 March cover the change of 30 March, and seven from 23 October cover that
    // of 26 October.
    for (auto [month, day] : {std::pair{3, 27}, std::pair{10, 23}}) {
        const auto days = reduce(Hourly::from("Europe/Zurich", 2025, month, day));
        ASSERT_EQ(days.size(), 7u) << month;
        for (const auto& [key, f] : days) {
            EXPECT_EQ(f.low, 7) << key;
            EXPECT_EQ(f.high, 20) << key;
        }
    }
    // The same instants in another zone make other days.
    auto shifted = Hourly::from("Europe/Zurich", 2025, 6, 10);
    shifted.body["timezone"] = "America/New_York";
    const auto days = reduce(shifted);
    EXPECT_EQ(days.begin()->first, 20250610);
    // The answer also ends at 18 h in New York, on 16 June, so that day lacks hours 19 and 20.
    // Only 10 to 15 June are complete.
    EXPECT_EQ(days.size(), 6u);  // the first New York day starts at 18 h there: no full daytime
}

TEST(Daytime, AnIncompleteDaytimeHourDropsTheDayNightHoursDoNot) {
    struct Case {
        const char* key;
        int hour;
        nlohmann::json value;
        bool dropped;
    };
    // Rain must lie in 0 to 100 and wind must not be negative; both 100 and 0 are kept. A null
    // counts as missing, and one bad value at hour 7 or 20 drops the day, while hours 6 and 21
    // have no effect.
    const Case cases[] = {
        {"precipitation_probability", 12, nullptr, true}, {"precipitation_probability", 12, 101, true},
        {"precipitation_probability", 12, -1, true},      {"wind_speed_10m", 12, -0.5, true},
        {"apparent_temperature", 7, nullptr, true},       {"weather_code", 20, nullptr, true},
        {"precipitation_probability", 6, nullptr, false}, {"wind_speed_10m", 21, nullptr, false},
        {"precipitation_probability", 12, 100, false},    {"wind_speed_10m", 12, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " at " + std::to_string(c.hour) + " = " + c.value.dump());
        auto h = Hourly::from("Europe/Zurich", 2025, 6, 10);
        // Index 2 * 24 + 12 = 60 is noon of 12 June, the third day. The other six days must
        // survive untouched.
        h.list(c.key)[Hourly::at(2, c.hour)] = c.value;
        const auto days = reduce(h);
        EXPECT_EQ(days.count(20250612), c.dropped ? 0u : 1u);
        EXPECT_EQ(days.size(), c.dropped ? 6u : 7u);
    }
}

TEST(Daytime, MergesExtremesAndTheCodeOfHighestPriority) {
    auto h = Hourly::from("Europe/Zurich", 2025, 6, 10, 1);
    auto set = [&](const char* key, int hour, nlohmann::json v) { h.list(key)[Hourly::at(0, hour)] = v; };
    set("apparent_temperature", 9, -3.5);
    set("apparent_temperature", 15, 31.25);
    set("apparent_temperature", 3, -20);  // night: not counted
    set("precipitation_probability", 11, 85);
    set("wind_speed_10m", 18, 42.5);
    set("weather_code", 8, 3);
    set("weather_code", 10, 61);
    set("weather_code", 14, 80);
    const auto day = reduce(h).at(20250610);
    // Each field is merged on its own, so the values come from different hours: low from 9 h, high
    // from 15 h, rain from 11 h, wind from 18 h. Code 80 beats 61, 3 and the default 1.
    EXPECT_EQ(day, (model::Forecast{-3.5, 31.25, 85, 42.5, 80}));

    struct Codes {
        std::vector<std::pair<int, int>> hourCodes;
        std::int64_t expected;
    };
    // The larger code does not always win: 57 beats 86 and 45 beats 3 by class, while 48 beats 45
    // within the same class. How often a code occurs does not matter in these cases.
    const Codes cases[] = {
        {{{9, 45}, {10, 3}}, 45},
        {{{9, 45}, {10, 48}}, 48},
        {{{9, 95}, {15, 95}, {16, 71}}, 95},
        {{{9, 65}, {10, 71}}, 71},
        {{{9, 57}, {10, 86}}, 57},
        {{{9, 55}, {10, 45}}, 55},
    };
    for (const auto& c : cases) {
        auto g = Hourly::from("Europe/Zurich", 2025, 6, 10, 1);
        // The fixture's default code 1 is cleared so that only the listed codes compete with 0.
        for (auto& v : g.list("weather_code")) v = 0;
        for (auto [hour, code] : c.hourCodes) g.list("weather_code")[Hourly::at(0, hour)] = code;
        EXPECT_EQ(reduce(g).at(20250610).code, c.expected);
    }
    // Both rain codes score 300 plus the code itself, so 80 wins over 61 inside the class.
    EXPECT_EQ(OpenMeteo::Response::priority(80), 380);
    EXPECT_EQ(OpenMeteo::Response::priority(61), 361);
}

TEST(Daytime, UnknownZoneUnequalListsOrNoFullDayCannotBeParsed) {
    // The zone name comes from the server: never a path, and an unknown one is refused.
    for (const char* zone : {"Mars/Olympus_Mons", "../../../../etc/passwd", "", "Europe/Zurich\n"}) {
        SCOPED_TRACE(zone);
        auto h = Hourly::from("Europe/Zurich", 2025, 6, 10);
        h.body["timezone"] = zone;
        expectUnparsable(h);
    }
    auto shorter = Hourly::from("Europe/Zurich", 2025, 6, 10);
    // One list has 168 entries against 169 in the others. The whole answer is refused instead of
    // being cut to the shortest list.
    shorter.list("wind_speed_10m").erase(shorter.list("wind_speed_10m").size() - 1);
    expectUnparsable(shorter);
    auto night = Hourly::from("Europe/Zurich", 2025, 6, 10, 1);
    // With every temperature null the only day is dropped, and an empty result is reported as an
    // error, not returned as an empty map.
    for (auto& v : night.list("apparent_temperature")) v = nullptr;
    expectUnparsable(night);
}

TEST(Answers, WrongTypesFailDecoding) {
    // Times must be integers, so 1.5 and null both fail here. A null measurement, by contrast,
    // decodes and only drops its day later.
    const char* bodies[] = {
        R"({"hourly":{}})",
        R"({"timezone":"UTC","hourly":{"time":[1.5],"apparent_temperature":[1],"precipitation_probability":[1],"wind_speed_10m":[1],"weather_code":[1]}})",
        R"({"timezone":"UTC","hourly":{"time":[null],"apparent_temperature":[1],"precipitation_probability":[1],"wind_speed_10m":[1],"weather_code":[1]}})",
        R"({"timezone":"UTC","hourly":{"time":[0],"apparent_temperature":["1"],"precipitation_probability":[1],"wind_speed_10m":[1],"weather_code":[1]}})",
        R"({"timezone":7,"hourly":{"time":[],"apparent_temperature":[],"precipitation_probability":[],"wind_speed_10m":[],"weather_code":[]}})",
        R"([1,2])",
        R"({"timezone":"UTC",)",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        EXPECT_THROW(OpenMeteo::Response::decode(body), platform::json::JsonError);
    }
    EXPECT_THROW(OpenMeteo::Cities::decode(R"({"results":[{"name":"Genève","latitude":"46"}]})"),
                 platform::json::JsonError);
    EXPECT_THROW(OpenMeteo::Cities::decode(R"({"results":{}})"), platform::json::JsonError);
}

TEST(Places, DisplayedNamesDeduplicationAndCap) {
    // The second entry has the same coordinates as the first and is dropped despite its other
    // name, which leaves five of six. A region equal to the city name is left out of the label,
    // and a null region counts like an absent one.
    const auto cities = OpenMeteo::Cities::decode(R"({"results":[
        {"name":"Genève","latitude":46.20222,"longitude":6.14569,"admin1":"Genève","country_code":"CH"},
        {"name":"Geneva","latitude":46.20222,"longitude":6.14569,"admin1":"Genève","country_code":"CH"},
        {"name":"Genève","latitude":41.5,"longitude":-88.1,"admin1":"Illinois","country_code":"US"},
        {"name":"Nowhere","latitude":1,"longitude":2},
        {"name":"Blank","latitude":3,"longitude":4,"admin1":"","country_code":""},
        {"name":"Null","latitude":5,"longitude":6,"admin1":null,"extra":true}
    ]})");
    const auto places = OpenMeteo::places(cities);
    ASSERT_EQ(places.size(), 5u);
    EXPECT_EQ(places[0], (Place{"Genève · CH", 46.20222, 6.14569}));
    EXPECT_EQ(places[1].name, "Genève · Illinois · US");
    EXPECT_EQ(places[2].name, "Nowhere");
    EXPECT_EQ(places[3].name, "Blank · ");
    EXPECT_EQ(places[4].name, "Null");

    nlohmann::json many = {{"results", nlohmann::json::array()}};
    for (int i = 0; i < 12; ++i) many["results"].push_back({{"name", "P"}, {"latitude", i}, {"longitude", 0.5}});
    // Twelve distinct latitudes are cut to eight places.
    EXPECT_EQ(OpenMeteo::places(OpenMeteo::Cities::decode(many.dump())).size(), 8u);
    EXPECT_TRUE(OpenMeteo::places(OpenMeteo::Cities::decode("{}")).empty());
}

TEST(Places, IdentityAndDayKeys) {
    EXPECT_EQ((Place{"x", 46.2044, 6.1432}.id()), "46.2044,6.1432");
    // The identity uses the shortest digits that read back to the same double, so 0.1 + 0.2 keeps
    // its last digit. The name plays no part in it.
    EXPECT_EQ((Place{"x", -0.02, 0.1 + 0.2}.id()), "-0.02,0.30000000000000004");
    const auto instant = *dates::makeDate({2025, 3, 1, 0, 30, 0, 0}, dates::TimeZone::named("Europe/Zurich"));
    EXPECT_EQ(OpenMeteo::day(instant, dates::TimeZone::named("Europe/Zurich")), 20250301);
    // Half past midnight in Zurich in winter is 23:30 UTC on the day before, so one instant has
    // two day keys.
    EXPECT_EQ(OpenMeteo::day(instant, dates::TimeZone::utc()), 20250228);
}

}  // namespace
}  // namespace brindlery::weather
