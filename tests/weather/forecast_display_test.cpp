/*
 * Checks the text shown for a forecast. The weather code picks the sky label, the code and rain
 * probability together pick the symbol, and the two temperatures become a rounded range.
 */
#include <gtest/gtest.h>

#include "weather/forecast_display.hpp"

namespace brindlery::weather {
namespace {

model::Forecast withCode(std::int64_t code, std::int64_t rain = 0) { return {0, 0, rain, 0, code}; }

TEST(ForecastDisplay, SkyAndSymbolByCode) {
    struct Case {
        std::int64_t code, rain;
        const char* sky;
        const char* symbol;
    };
    // Rain 25 is the threshold for code 61: 24 still gives "cloud", 25 gives "cloud.rain". Code 3
    // stays "cloud" even at 90, while unlisted codes such as 83 follow the threshold.
    const Case cases[] = {
        {0, 0, "Ciel dégagé", "sun.max"},   {2, 0, "Éclaircies", "cloud.sun"},
        {3, 90, "Couvert", "cloud"},        {48, 0, "Brouillard", "cloud.fog"},
        {57, 0, "Bruine", "cloud"},         {61, 24, "Pluie", "cloud"},
        {61, 25, "Pluie", "cloud.rain"},    {66, 80, "Pluie", "cloud.rain"},
        {86, 0, "Neige", "cloud.snow"},     {80, 30, "Averses", "cloud.rain"},
        {99, 0, "Orage", "cloud.bolt.rain"}, {83, 25, "Températures ressenties", "cloud.rain"},
        {83, 10, "Températures ressenties", "cloud"}, {-1, 0, "Températures ressenties", "cloud"},
        {100, 50, "Températures ressenties", "cloud.rain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(sky(withCode(c.code, c.rain)), c.sky);
        EXPECT_EQ(symbol(withCode(c.code, c.rain)), c.symbol);
    }
}

// -0.4 must print as "0°" without a minus sign; 1e300 is held at the largest 64-bit integer and
// NaN becomes "?".
TEST(ForecastDisplay, RangeRoundsHalvesAwayFromZero) {
    EXPECT_EQ(range({3.5, 12.4, 0, 0, 0}), "4° – 12°");
    EXPECT_EQ(range({-0.5, 2.5, 0, 0, 0}), "-1° – 3°");
    EXPECT_EQ(range({-0.4, -12.6, 0, 0, 0}), "0° – -13°");
    EXPECT_EQ(range({1e300, std::numeric_limits<double>::quiet_NaN(), 0, 0, 0}), "9223372036854775807° – ?°");
}

}  // namespace
}  // namespace brindlery::weather
