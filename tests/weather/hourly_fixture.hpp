#pragma once
// Forecast answers shaped like the service's: hourly entries from a local midnight of a zone,
// each value derived from the entry's local hour unless a test changes it.

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::weather::testing {

struct Hourly {
    nlohmann::json body;

    // `days` days of 24 hours (one more entry than that, as the service sends), from local midnight
    // of year-month-day in `zone`: felt temperature = local hour, rain = 10, wind = 5, code = 1.
    static Hourly from(const std::string& zone, int year, int month, int day, int days = 7) {
        namespace dates = platform::dates;
        const auto tz = dates::TimeZone::named(zone);
        const auto start = *dates::makeDate({year, month, day, 0, 0, 0, 0}, tz);
        Hourly h;
        h.body = {{"latitude", 46.2}, {"longitude", 6.14}, {"timezone", zone}, {"timezone_abbreviation", "CET"}};
        auto& hourly = h.body["hourly"];
        hourly = nlohmann::json::object();
        for (const char* key : {"time", "apparent_temperature", "precipitation_probability", "wind_speed_10m",
                                "weather_code"})
            hourly[key] = nlohmann::json::array();
        const auto startUnix = static_cast<std::int64_t>(start.unixTime());
        for (int i = 0; i < days * 24 + 1; ++i) {
            const std::int64_t t = startUnix + 3600 * i;
            const auto c = dates::components(dates::Date::fromUnix(static_cast<double>(t)), tz);
            hourly["time"].push_back(t);
            hourly["apparent_temperature"].push_back(c.hour);
            hourly["precipitation_probability"].push_back(10);
            hourly["wind_speed_10m"].push_back(5.0);
            hourly["weather_code"].push_back(1);
        }
        return h;
    }

    // The index of the entry at local `hour` of the `day`-th day (0 = first), counting from the
    // start; valid for days without a clock change before that hour.
    static std::size_t at(int day, int hour) { return static_cast<std::size_t>(day * 24 + hour); }

    nlohmann::json& list(const char* key) { return body["hourly"][key]; }
    std::string text() const { return body.dump(); }
};

}  // namespace brindlery::weather::testing
