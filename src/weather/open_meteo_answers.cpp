// Decoding the services' answers, the daytime reduction and the displayed names of places.
#include <algorithm>
#include <bit>
#include <map>
#include <set>

#include "platform/dates/calendar.hpp"
#include "platform/dates/date_issue.hpp"
#include "platform/json/json.hpp"
#include "platform/text/graphemes.hpp"
#include "weather/open_meteo.hpp"
#include "weather/weather_issue.hpp"

namespace brindlery::weather {

namespace json = platform::json;
namespace dates = platform::dates;

namespace {

// A null entry becomes an empty optional instead of being skipped, which keeps position i of each
// list matched to time[i].
template <class T>
std::vector<std::optional<T>> nullableList(const json::Value& value, const json::Path& path) {
    return json::decodeArray(value, path, [](const json::Value& v, const json::Path& p) -> std::optional<T> {
        if (v.is_null()) return std::nullopt;
        return json::decode<T>(v, p);
    });
}

OpenMeteo::Cities::Result resultFrom(const json::Reader& r) {
    return {r.required<std::string>("name"), r.required<double>("latitude"), r.required<double>("longitude"),
            r.optional<std::string>("admin1"), r.optional<std::string>("country_code")};
}

[[noreturn]] void unparsable(std::string detail) {
    throw WeatherError(WeatherIssue::cannotParseResponse, std::move(detail));
}

// Must agree with the 7 to 20 window tested in daytime(): 20 - 7 + 1 = 14.
constexpr std::size_t daytimeHours = 14;  // 7 h to 20 h inclusive

struct LocalHour {
    DayKey day;
    int hour;
};

// Gregorian year, month and day of a count of days since 1970-01-01 (proleptic calendar).
LocalHour civil(std::int64_t days, int hour) {
    // Moves day 0 to 1 March of year 0. With years starting in March the leap day falls last, so
    // month lengths follow one formula. For days = 0: z = 719468, era = 4, doe = 135080, yoe =
    // 369, doy = 306, mp = 10, which gives 1 January 1970 and the key 19700101.
    const std::int64_t z = days + 719468;
    // Rounds down for negative z as well, so that doe stays within 0 to 146096, the days of one
    // 400-year cycle.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days accumulated so far in the cycle before dividing by 365.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March = 0, so 10 and 11 are January and February.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year before, hence the added 1.
    const std::int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {y * 10000 + m * 100 + d, hour};
}

// The local day and hour of a Unix instant. The zone's offset and plain arithmetic are much
// cheaper than a calendar per entry; outside the years where that arithmetic and the calendar
// agree (Gregorian, four-digit years), the calendar answers.
LocalHour localHour(std::int64_t unix, const dates::TimeZone& zone) {
    constexpr std::int64_t from = -12212553600;  // 1583-01-01 UTC
    constexpr std::int64_t to = 253402300799;    // 9999-12-31 23:59:59 UTC
    const dates::Date instant = dates::Date::fromUnix(static_cast<double>(unix));
    if (unix > from && unix < to) {
        // The offset is asked for this very instant, so entries on either side of a clock change
        // each get their own.
        const std::int64_t local = unix + zone.secondsFromUTC(instant);
        // Floored division: a local value of -1 is day -1 at hour 23, where plain division would
        // give day 0 and a negative hour.
        const std::int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
        return civil(days, static_cast<int>((local - days * 86400) / 3600));
    }
    const auto c = dates::components(instant, zone);
    return {static_cast<DayKey>(c.year) * 10000 + c.month * 100 + c.day, c.hour};
}

}  // namespace

OpenMeteo::Cities OpenMeteo::Cities::decode(std::string_view body) {
    const json::Value value = json::parse(body);
    const json::Reader r(value);
    return {r.optional("results", json::arrayOf(resultFrom))};
}

// The zone and all five lists are required. Their lengths are not compared here; daytime() does
// that before it indexes them.
OpenMeteo::Response OpenMeteo::Response::decode(std::string_view body) {
    const json::Value value = json::parse(body);
    const json::Reader r(value);
    Response out;
    out.timezone = r.required<std::string>("timezone");
    out.hourly = r.required("hourly", [](const json::Reader& h) {
        Hourly hourly;
        hourly.time = h.required<std::vector<std::int64_t>>("time");
        hourly.apparent_temperature = h.required("apparent_temperature", nullableList<double>);
        hourly.precipitation_probability = h.required("precipitation_probability", nullableList<std::int64_t>);
        hourly.wind_speed_10m = h.required("wind_speed_10m", nullableList<double>);
        hourly.weather_code = h.required("weather_code", nullableList<std::int64_t>);
        return hourly;
    });
    return out;
}

// The added hundreds set the classes apart, and within a class the higher code wins. Freezing
// drizzle 56 becomes 656 and outranks snow 86 at 586, which outranks heavy showers 82 at 482; fog
// 48 stays 48, below drizzle 51 at 251.
std::int64_t OpenMeteo::Response::priority(std::int64_t code) {
    if (code >= 95 && code <= 99) return code + 700;
    if (code == 56 || code == 57 || code == 66 || code == 67) return code + 600;
    if ((code >= 71 && code <= 77) || code == 85 || code == 86) return code + 500;
    if (code == 65 || code == 82) return code + 400;
    if (code == 61 || code == 63 || code == 80 || code == 81) return code + 300;
    if (code >= 51 && code <= 55) return code + 200;
    return code;
}

Days OpenMeteo::Response::daytime() const {
    // The name comes from the server: it is only ever looked up in the zone database by name.
    std::optional<dates::TimeZone> found;
    try {
        found = dates::TimeZone::named(timezone);
    } catch (const Error<dates::DateIssue>&) {
        unparsable({});
    }
    const dates::TimeZone& zone = *found;
    const std::size_t n = hourly.time.size();
    // The loop below indexes all the lists with one i, so unequal lengths must be refused first.
    if (hourly.apparent_temperature.size() != n || hourly.precipitation_probability.size() != n ||
        hourly.wind_speed_10m.size() != n || hourly.weather_code.size() != n)
        unparsable({});

    Days days;
    std::map<DayKey, std::uint32_t> hours;  // bit h set: hour h had complete values
    for (std::size_t i = 0; i < n; ++i) {
        const auto& felt = hourly.apparent_temperature[i];
        const auto& rain = hourly.precipitation_probability[i];
        const auto& wind = hourly.wind_speed_10m[i];
        const auto& code = hourly.weather_code[i];
        // Cheap checks first: most skipped entries are night hours, but a null is cheaper to see.
        if (!felt || !rain || *rain < 0 || *rain > 100 || !wind || !(*wind >= 0) || !code) continue;
        const LocalHour local = localHour(hourly.time[i], zone);
        if (local.hour < 7 || local.hour > 20) continue;
        const DayKey key = local.day;
        // A bit set rather than a counter, so an hour that occurs twice in a day, by a clock
        // change or a repeated entry, counts once and cannot stand in for a missing one.
        hours[key] |= 1u << local.hour;
        // The first usable hour of a day seeds both ends of the range and the other values; later
        // hours only widen or raise them.
        auto [it, fresh] = days.try_emplace(key, model::Forecast{*felt, *felt, *rain, *wind, *code});
        if (fresh) continue;
        model::Forecast& day = it->second;
        day.low = std::min(day.low, *felt);
        day.high = std::max(day.high, *felt);
        day.rain = std::max(day.rain, *rain);
        day.wind = std::max(day.wind, *wind);
        if (priority(*code) > priority(day.code)) day.code = *code;
    }
    for (auto it = days.begin(); it != days.end();) {
        // One null at 13 h leaves thirteen bits and drops the whole day, so low and high are not
        // drawn from partial data. erase returns the next element, which is why the loop header
        // does not advance.
        if (static_cast<std::size_t>(std::popcount(hours[it->first])) != daytimeHours) it = days.erase(it);
        else ++it;
    }
    // Callers get at least one day or an error; an answer with empty lists ends here too.
    if (days.empty()) unparsable({});
    return days;
}

std::vector<Place> OpenMeteo::places(const Cities& cities) {
    std::vector<Place> out;
    if (!cities.results) return out;
    std::set<std::string> seen;
    for (const auto& result : *cities.results) {
        std::string name = result.name;
        // A region that repeats the city name is left out: "Genève" in region "Genève" with code
        // "CH" shows as "Genève · CH".
        if (result.admin1 && !result.admin1->empty() && *result.admin1 != result.name) name += " · " + *result.admin1;
        if (result.country_code) name += " · " + *result.country_code;
        Place place{std::move(name), result.latitude, result.longitude};
        // The id is made of the coordinates alone, so a second result at the same point is dropped
        // even under another name.
        if (!seen.insert(place.id()).second) continue;
        out.push_back(std::move(place));
        // Counted after duplicates are removed, so they do not use up the limit.
        if (out.size() == 8) break;
    }
    return out;
}

}  // namespace brindlery::weather
