/*
 * Turns a forecast into the sky text, the icon name and the temperature range shown for it. sky
 * and symbol each test the same numeric code from top to bottom and share the snow test, so text
 * and icon agree on snow, while range formats both temperatures through degrees.
 */
#include "weather/forecast_display.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

namespace brindlery::weather {

namespace {

bool between(std::int64_t code, std::int64_t low, std::int64_t high) { return code >= low && code <= high; }
bool snow(std::int64_t code) { return between(code, 71, 77) || code == 85 || code == 86; }

std::string degrees(double value) {
    // Records hold finite temperatures; anything else is shown without a number rather than as garbage.
    if (!std::isfinite(value)) return "?";
    const double rounded = std::round(value);  // halves away from zero
    constexpr double limit = 9.2e18;           // inside the range of a 64-bit integer
    // Converting a double outside the range of the integer type is undefined behaviour, so such
    // values are replaced by the extremes before the cast.
    if (rounded >= limit) return fmt::format("{}", std::numeric_limits<std::int64_t>::max());
    if (rounded <= -limit) return fmt::format("{}", std::numeric_limits<std::int64_t>::min());
    // Printing an integer also avoids a negative zero: -0.4 rounds to -0.0 and shows as "0".
    return fmt::format("{}", static_cast<std::int64_t>(rounded));
}

}  // namespace

std::string sky(const model::Forecast& f) {
    const auto c = f.code;
    if (c == 0) return "Ciel dégagé";
    if (c == 1 || c == 2) return "Éclaircies";
    if (c == 3) return "Couvert";
    if (c == 45 || c == 48) return "Brouillard";
    if (between(c, 51, 57)) return "Bruine";
    if (between(c, 61, 67)) return "Pluie";
    if (snow(c)) return "Neige";
    if (between(c, 80, 82)) return "Averses";
    if (between(c, 95, 99)) return "Orage";
    // Reached by codes outside the ranges above, such as 4.
    return "Températures ressenties";
}

std::string symbol(const model::Forecast& f) {
    const auto c = f.code;
    if (c == 0) return "sun.max";
    if (c == 1 || c == 2) return "cloud.sun";
    if (c == 3) return "cloud";
    if (c == 45 || c == 48) return "cloud.fog";
    if (snow(c)) return "cloud.snow";
    if (between(c, 95, 99)) return "cloud.bolt.rain";
    // Codes not matched above, including those sky calls "Bruine", "Pluie" or "Averses", depend on
    // f.rain: code 61 gives "cloud" at 24 and "cloud.rain" at 25.
    return f.rain >= 25 ? "cloud.rain" : "cloud";
}

std::string range(const model::Forecast& f) { return degrees(f.low) + "° – " + degrees(f.high) + "°"; }

}  // namespace brindlery::weather
