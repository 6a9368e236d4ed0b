#pragma once
// The sky classes of WMO weather codes, and the form in which the user types the weather of one day.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/library.hpp"
#include "ui/view.hpp"

namespace brindlery::weather {

enum class Sky { clear, cloudy, foggy, rainy, freezingRain, snowy, stormy, unspecified };
inline constexpr std::array<Sky, 8> skyCases{Sky::clear, Sky::cloudy, Sky::foggy, Sky::rainy,
                                             Sky::freezingRain, Sky::snowy, Sky::stormy, Sky::unspecified};
std::string_view rawValue(Sky sky);
std::optional<Sky> skyFromRaw(std::string_view raw);

// The class of a WMO code; every code outside the table, negative ones included, is unspecified.
Sky skyOf(std::int64_t code);
std::string_view label(Sky sky);  // "Ciel dégagé", …
std::string_view icon(Sky sky);   // "sun.max", …

// A whole number written as an optional sign and ASCII digits only, within 64 bits; nothing else.
std::optional<std::int64_t> parseInteger(std::string_view text);
// Rounded half away from zero and written as a plain integer ("-3"); empty for a value that is
// not a finite number within 64 bits.
std::string roundedText(double value);

class ManualConditions : public ui::View {
public:
    static constexpr std::string_view title = "Conditions manuelles";

    ManualConditions(std::string day, std::optional<model::Forecast> source, std::function<void(model::Forecast)> apply);

    // The forecast the input describes, or nothing while a rule fails.
    std::optional<model::Forecast> value() const;
    // The codes offered by the sky picker: one per class, the chosen code standing for its class.
    std::vector<std::int64_t> choices() const;

    ui::Node body(ui::Context& ctx) override;

    std::string low, high, rain, wind;
    std::optional<std::int64_t> code;

private:
    ui::Node field(const std::string& label, const std::string& unit, std::string& text, const char* id);

    std::string day_;
    std::function<void(model::Forecast)> apply_;
};

}  // namespace brindlery::weather
