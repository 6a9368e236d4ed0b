#pragma once
// Garments, days and forecasts for the tests of outfit scoring, composition and explanation.

#include <string>
#include <utility>

#include "model/garment.hpp"
#include "model/library.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::engine::testing {

inline model::Garment wearable(std::string id, model::Category category, std::string name, std::int64_t warmth = 1,
                               std::int64_t formality = 1, std::string color = "") {
    model::Garment g;
    g.id = std::move(id);
    g.category = category;
    g.name = std::move(name);
    g.warmth = warmth;
    g.formality = formality;
    g.color = std::move(color);
    return g;
}

inline model::Forecast weather(double low, double high, std::int64_t rain = 0, double wind = 0, std::int64_t code = 0) {
    return model::Forecast{low, high, rain, wind, code};
}

// Noon of a day in UTC; the tests run with the device zone set to UTC.
inline model::Date noon(int year, int month, int day) {
    return *platform::dates::makeDate({year, month, day, 12, 0, 0, 0}, platform::dates::TimeZone::utc());
}

}  // namespace brindlery::engine::testing
