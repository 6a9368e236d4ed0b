#pragma once
// The two Open-Meteo services: the geocoding search (a typed city name to candidate places) and
// the hourly forecast of a place, reduced to one daytime record per local day.
//
// Failures reach the callers as the HTTP layer's URL errors (badURL, badServerResponse,
// cannotParseResponse, time-outs, no network…), as `Cancelled`, or as JSON decoding errors; the
// callers word them. Nothing is retried or logged here.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dates/time_zone.hpp"
#include "platform/runtime/runtime.hpp"
#include "weather/place.hpp"

namespace brindlery::weather {

class OpenMeteo {
public:
    // Answer of the geocoding search.
    struct Cities {
        struct Result {
            std::string name;
            double latitude = 0;
            double longitude = 0;
            std::optional<std::string> admin1;        // first-level region
            std::optional<std::string> country_code;  // as sent, not checked

            bool operator==(const Result&) const = default;
        };
        std::optional<std::vector<Result>> results;  // absent: no match

        // Throws platform::json's decoding error.
        static Cities decode(std::string_view body);
    };

    // Answer of the forecast service: parallel hourly lists, entry i of each belonging to time[i].
    struct Response {
        struct Hourly {
            std::vector<std::int64_t> time;  // Unix seconds
            std::vector<std::optional<double>> apparent_temperature;
            std::vector<std::optional<std::int64_t>> precipitation_probability;
            std::vector<std::optional<double>> wind_speed_10m;
            std::vector<std::optional<std::int64_t>> weather_code;
        };
        std::string timezone;  // an IANA name, from the server: looked up by name only
        Hourly hourly;

        static Response decode(std::string_view body);

        // The daytime reduction: for each local day of `timezone`, the hours 7 to 20 with complete
        // values, kept only when all fourteen are there. Throws the URL error cannotParseResponse
        // for an unknown zone, lists of unequal length, or no complete day.
        Days daytime() const;
        // The weather code that stands for a day is the one of highest priority.
        static std::int64_t priority(std::int64_t code);
    };

    // The places of a search answer: displayed names "name · admin1 · country code", the first of
    // each coordinate pair kept, at most 8.
    static std::vector<Place> places(const Cities& cities);

    // The integer day key of a date in a zone's Gregorian calendar.
    static DayKey day(platform::dates::Date date, const platform::dates::TimeZone& zone) {
        return dayKey(date, zone);
    }

    struct Settings {
        std::string searchURL = "https://geocoding-api.open-meteo.com";
        std::string forecastURL = "https://api.open-meteo.com";
        std::chrono::milliseconds requestTimeout{12000};   // longest wait for data
        std::chrono::milliseconds resourceTimeout{20000};  // longest a whole request may take
        std::size_t maxBodyBytes = 4u << 20;                // answers are a few tens of KiB
    };

    // One GET, run off the main thread: the whole answer, or a transport error thrown (no network,
    // time-outs per the settings, a body beyond `maxBodyBytes` as badServerResponse). `token` is
    // raised when the caller is cancelled. Redirects are never followed.
    struct Answer {
        bool http = true;  // false: not an HTTP answer at all
        long status = 0;
        std::string body;
    };
    using Get = std::function<Answer(const std::string& url, const Settings& settings,
                                     const platform::runtime::CancelToken& token)>;

    OpenMeteo(platform::runtime::Runtime& rt, Settings settings, Get get);

    // Up to 8 places for a typed text; fewer than 2 characters after trimming sends nothing.
    platform::runtime::Task<std::vector<Place>> search(std::string text) const;
    // Up to 7 daily forecasts of a place, keyed by the place's own days.
    platform::runtime::Task<Days> forecast(Place place) const;

    // The request address: base + path + the items, every value byte outside A-Z a-z 0-9 - . _ ~
    // percent-encoded, so typed text cannot add or change items. Throws badURL for a base that is
    // not an absolute http(s) address without query or fragment.
    static std::string address(std::string_view base, std::string_view path,
                               const std::vector<std::pair<std::string, std::string>>& query);

    const Settings& settings() const { return settings_; }

private:
    template <class T, class Decode>
    platform::runtime::Task<T> fetch(std::string url, Decode decode) const;

    platform::runtime::Runtime& rt_;
    Settings settings_;
    Get get_;
};

}  // namespace brindlery::weather
