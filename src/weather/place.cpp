#include "weather/place.hpp"

#include <fmt/format.h>

namespace brindlery::weather {

std::string shortestDecimal(double value) {
    // fmt's default form for a double is the shortest text that reads back to the same value.
    return fmt::format("{}", value);
}

std::string Place::id() const { return shortestDecimal(latitude) + "," + shortestDecimal(longitude); }

DayKey dayKey(platform::dates::Date date, const platform::dates::TimeZone& zone) {
    const auto c = platform::dates::components(date, zone);
    return static_cast<DayKey>(c.year) * 10000 + c.month * 100 + c.day;
}

nlohmann::json toJson(const Place& place) {
    return {{"name", place.name}, {"latitude", place.latitude}, {"longitude", place.longitude}};
}

Place placeFrom(const platform::json::Reader& r) {
    return {r.required<std::string>("name"), r.required<double>("latitude"), r.required<double>("longitude")};
}

}  // namespace brindlery::weather
