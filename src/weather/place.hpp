#pragma once
// The place of the forecasts, and the integer day keys the forecasts are filed under.

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "model/library.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/json/reader.hpp"

namespace brindlery::weather {

struct Place {
    std::string name;  // as shown: "Genève", a search result, "Ma position"
    double latitude = 0;
    double longitude = 0;

    bool operator==(const Place&) const = default;

    // "lat,lon", each the shortest decimal text that reads back as the same double. Two search
    // results with the same coordinates share it.
    std::string id() const;
};

// The shortest decimal text that reads back as exactly `value` ("46.2044", "6.1432", "-0.02").
std::string shortestDecimal(double value);

// year × 10000 + month × 100 + day, of a day in some zone. Never mixed with the library's
// "yyyy-MM-dd" day keys.
using DayKey = std::int64_t;
using Days = std::map<DayKey, model::Forecast>;

// The integer day key of `date` in the Gregorian calendar of `zone`.
DayKey dayKey(platform::dates::Date date, const platform::dates::TimeZone& zone);

nlohmann::json toJson(const Place& place);
Place placeFrom(const platform::json::Reader& r);

}  // namespace brindlery::weather

template <>
struct std::hash<brindlery::weather::Place> {
    std::size_t operator()(const brindlery::weather::Place& p) const {
        const std::size_t h = std::hash<std::string>()(p.name);
        return h ^ (std::hash<double>()(p.latitude) * 31u) ^ (std::hash<double>()(p.longitude) * 131u);
    }
};
