// The daytime reduction of a seven-day hourly forecast answer, as each refresh runs it.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "platform/dates/calendar.hpp"
#include "weather/open_meteo.hpp"

namespace {

using brindlery::weather::OpenMeteo;
namespace dates = brindlery::platform::dates;

std::string weekAnswer() {
    const auto zone = dates::TimeZone::named("Europe/Zurich");
    // A week across the autumn clock change, 169 entries as the service sends them.
    const auto start = *dates::makeDate({2025, 10, 23, 0, 0, 0, 0}, zone);
    nlohmann::json hourly = {{"time", nlohmann::json::array()},
                             {"apparent_temperature", nlohmann::json::array()},
                             {"precipitation_probability", nlohmann::json::array()},
                             {"wind_speed_10m", nlohmann::json::array()},
                             {"weather_code", nlohmann::json::array()}};
    // The clock goes back on 26 October, so one of the seven local days has 25 hours: 6 * 24 + 25
    // = 169.
    for (int i = 0; i < 7 * 24 + 1; ++i) {
        // Steps of 3600 seconds in Unix time give the repeated local hour two distinct stamps.
        hourly["time"].push_back(static_cast<std::int64_t>(start.unixTime()) + 3600 * i);
        // i % 24 counts entries, not local hours. Entry 80 gets 4.5 + 8 * 0.4 = 7.7, although it
        // falls at 07:00 local time after the change.
        hourly["apparent_temperature"].push_back(4.5 + (i % 24) * 0.4);
        hourly["precipitation_probability"].push_back((i * 7) % 100);
        hourly["wind_speed_10m"].push_back(3.2 + (i % 11));
        hourly["weather_code"].push_back((i % 5 == 0) ? 61 : 3);
    }
    return nlohmann::json{{"timezone", "Europe/Zurich"}, {"hourly", hourly}}.dump();
}

// Decodes once before the loop, so only the reduction is timed.
void BM_DaytimeReduction(benchmark::State& state) {
    const auto response = OpenMeteo::Response::decode(weekAnswer());
    for (auto _ : state) benchmark::DoNotOptimize(response.daytime());
}
BENCHMARK(BM_DaytimeReduction);

// Times parsing as well; the gap to BM_DaytimeReduction is roughly the cost of decoding. The body
// is built beforehand and stays out of the figure.
void BM_DecodeAndReduce(benchmark::State& state) {
    const std::string body = weekAnswer();
    for (auto _ : state) benchmark::DoNotOptimize(OpenMeteo::Response::decode(body).daytime());
}
BENCHMARK(BM_DecodeAndReduce);

}  // namespace
