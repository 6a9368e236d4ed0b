// Arbitrary bytes as a forecast answer, a search answer and a stored weather snapshot: each either
// fails with its own error (JSON decoding, or an unreadable answer) or gives values that hold the
// reduction's promises. Anything else (a crash, another exception) aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/json/json_issue.hpp"
#include "weather/open_meteo.hpp"
#include "weather/weather_issue.hpp"
#include "weather/weather_service.hpp"

using namespace brindlery::weather;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const auto days = OpenMeteo::Response::decode(bytes).daytime();
        if (days.empty()) std::abort();
        for (const auto& [key, f] : days)
            if (f.low > f.high || f.rain < 0 || f.rain > 100 || !(f.wind >= 0)) std::abort();
    } catch (const brindlery::platform::json::JsonError&) {
    } catch (const WeatherError&) {
    }
    try {
        if (OpenMeteo::places(OpenMeteo::Cities::decode(bytes)).size() > 8) std::abort();
    } catch (const brindlery::platform::json::JsonError&) {
    }
    if (auto snapshot = Snapshot::decode(bytes)) {
        try {
            if (Snapshot::decode(snapshot->encode()) != snapshot) std::abort();
        } catch (const brindlery::platform::json::JsonError&) {
        }
    }
    return 0;
}
