/*
 * Maps WMO codes to sky classes with French labels and icons, and turns one day's typed texts into
 * a forecast. The constructor fills the text members from a source forecast when there is one, and
 * the fields built by body edit those same members. value() parses and checks them afresh on each
 * call, so it decides both whether the apply button is enabled and what the callback receives. The
 * class tables serve the picker, whose options come from choices().
 */
#include "weather/manual_conditions.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "design/palette.hpp"

namespace brindlery::weather {

namespace {

struct SkyRow {
    std::string_view raw, label, icon;
};
// Indexed by the enumerator's numeric value in row(), so the rows must stay in the order in which
// Sky declares its cases. A case added to Sky needs its row at the same position, and the array
// size raised with it.
constexpr std::array<SkyRow, 8> skyRows{{
    {"clear", "Ciel dégagé", "sun.max"},
    {"cloudy", "Nuageux", "cloud"},
    {"foggy", "Brouillard", "cloud.fog"},
    {"rainy", "Pluie", "cloud.rain"},
    {"freezingRain", "Pluie verglaçante", "cloud.sleet"},
    {"snowy", "Neige", "cloud.snow"},
    {"stormy", "Orage", "cloud.bolt.rain"},
    {"unspecified", "Conditions non précisées", "thermometer.medium"},
}};

const SkyRow& row(Sky s) { return skyRows[static_cast<std::size_t>(s)]; }

// One code per class, in the order the picker offers them.
constexpr std::array<std::int64_t, 7> defaultChoices{0, 3, 45, 61, 66, 71, 95};

}  // namespace

std::string_view rawValue(Sky sky) { return row(sky).raw; }

// The match is exact and case-sensitive, and "unspecified" is itself a valid raw value. Unknown
// text gives nothing rather than falling back to that class.
std::optional<Sky> skyFromRaw(std::string_view raw) {
    for (Sky s : skyCases) {
        if (row(s).raw == raw) return s;
    }
    return std::nullopt;
}

// The tested sets do not overlap, so their order does not affect the result. The bounds matter: 65
// is still rain while 66 is freezing rain, and 77 is snow while 78 is unspecified.
Sky skyOf(std::int64_t c) {
    if (c == 0 || c == 1) return Sky::clear;
    if (c == 2 || c == 3) return Sky::cloudy;
    if (c == 45 || c == 48) return Sky::foggy;
    if ((c >= 51 && c <= 55) || (c >= 61 && c <= 65) || (c >= 80 && c <= 82)) return Sky::rainy;
    if (c == 56 || c == 57 || c == 66 || c == 67) return Sky::freezingRain;
    if ((c >= 71 && c <= 77) || c == 85 || c == 86) return Sky::snowy;
    if (c >= 95 && c <= 99) return Sky::stormy;
    return Sky::unspecified;
}

std::string_view label(Sky sky) { return row(sky).label; }
std::string_view icon(Sky sky) { return row(sky).icon; }

std::optional<std::int64_t> parseInteger(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        i = 1;
    }
    // Catches both the empty text (i = 0) and a lone sign (i = 1), neither of which holds a digit.
    if (i == text.size()) return std::nullopt;
    // Accumulated as a negative number, whose range holds the 64-bit minimum.
    std::int64_t v = 0;
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        if (ch < '0' || ch > '9') return std::nullopt;
        const int digit = ch - '0';
        // Tests before multiplying, because signed overflow is undefined. Division truncates
        // toward zero, which gives the smallest v that still fits: with v = -922337203685477580, a
        // digit 8 passes and reaches the minimum exactly, while a digit 9 raises the bound to
        // -922337203685477579 and is refused.
        if (v < (lowest + digit) / 10) return std::nullopt;
        v = v * 10 - digit;
    }
    if (negative) return v;
    // The minimum has no positive counterpart, so "9223372036854775808" without a minus sign is
    // refused here before the negation could overflow.
    if (v == lowest) return std::nullopt;
    return -v;
}

std::string roundedText(double value) {
    const double r = std::round(value);
    // The limits lie just inside the 64-bit range, about 9.223e18, so the cast below is defined.
    // Going through an integer also drops the sign of a negative zero: -0.4 gives "0", not "-0".
    if (!std::isfinite(r) || r < -9.2e18 || r > 9.2e18) return {};
    return fmt::format("{}", static_cast<std::int64_t>(r));
}

ManualConditions::ManualConditions(std::string day, std::optional<model::Forecast> source,
                                   std::function<void(model::Forecast)> apply)
    : day_(std::move(day)), apply_(std::move(apply)) {
    // Without a source the texts stay empty and no code is set, so value() returns nothing until
    // the user has filled in every field.
    if (source) {
        low = roundedText(source->low);
        high = roundedText(source->high);
        wind = roundedText(source->wind);
        rain = fmt::format("{}", source->rain);
        // A code without a class is dropped, since choices() has no entry to show it under; the
        // user then has to pick a sky.
        if (skyOf(source->code) != Sky::unspecified) code = source->code;
    }
}

std::optional<model::Forecast> ManualConditions::value() const {
    const auto lo = parseInteger(low), hi = parseInteger(high);
    if (!lo || !hi) return std::nullopt;
    // Equal ends are accepted: 5 and 5 pass, 6 and 5 fail. The felt range as a whole must lie
    // within -90 to 65.
    if (*lo < -90 || *lo > 65 || *hi < *lo || *hi > 65) return std::nullopt;
    const auto r = parseInteger(rain);
    if (!r || *r < 0 || *r > 100) return std::nullopt;
    const auto w = parseInteger(wind);
    if (!w || *w < 0 || *w > 400) return std::nullopt;
    if (!code) return std::nullopt;
    return model::Forecast{static_cast<double>(*lo), static_cast<double>(*hi), *r, static_cast<double>(*w), *code};
}

std::vector<std::int64_t> ManualConditions::choices() const {
    std::vector<std::int64_t> out(defaultChoices.begin(), defaultChoices.end());
    if (code) {
        for (auto& c : out) {
            // Replaces the default of the same class, so the picker holds an option equal to the
            // current selection. With code 80 the list becomes 0, 3, 45, 80, 66, 71, 95.
            if (skyOf(c) == skyOf(*code)) c = *code;
        }
    }
    return out;
}

// `text` must be one of this object's own strings, since value() parses those members and not the
// rendered field.
ui::Node ManualConditions::field(const std::string& label, const std::string& unit, std::string& text, const char* id) {
    ui::Frame width;
    width.minWidth = 54;
    return ui::HStack({
        ui::Text(label),
        ui::Spacer(),
        ui::TextField("—", ui::Binding<std::string>::to(text))
            .frame(width)
            .accessibilityLabel(label)
            .id(id),
        ui::Text(unit).foreground(design::Palette::muted()),
    });
}

ui::Node ManualConditions::body(ui::Context& ctx) {
    std::vector<ui::Option<std::optional<std::int64_t>>> options{{"Choisir", std::nullopt}};
    for (std::int64_t c : choices()) options.push_back({std::string(label(skyOf(c))), c});
    const auto current = value();
    auto dismiss = ctx.env().dismiss;
    // The input is evaluated again on pressing instead of capturing `current`, so the forecast
    // applied matches the texts at that moment. apply_ is called without a check for emptiness, so
    // the constructor must be given a callable.
    ui::Node applyButton = ui::Button("Appliquer à cette journée", [this, dismiss] {
                               const auto v = value();
                               if (!v) return;
                               apply_(*v);
                               if (dismiss) dismiss();
                           }).disabled(!current);

    ui::Node header = ui::Text(day_).font(ui::Font::title3.designed(ui::Design::standard));
    ui::Node first = ui::Section(
        {}, {
                ui::Picker<std::optional<std::int64_t>>("Temps", ui::Binding<std::optional<std::int64_t>>::to(code),
                                                        std::move(options))
                    .id("manual.sky"),
                field("Ressenti minimal", "°C", low, "manual.low"),
                field("Ressenti maximal", "°C", high, "manual.high"),
                field("Risque de pluie", "%", rain, "manual.rain"),
                field("Vent maximal", "km/h", wind, "manual.wind"),
            },
        "Utilise des nombres entiers. Le minimum doit être inférieur ou égal au maximum et la pluie comprise "
        "entre 0 et 100 %.");
    header.slot = ui::Slot::header;
    first.children.insert(first.children.begin(), std::move(header));
    ui::Node second = ui::Section(
        {}, {std::move(applyButton)}, "Ces conditions remplaceront la prévision pour le calcul des tenues de cette date.");
    return ui::List({std::move(first).background(design::Palette::surface()),
                     std::move(second).background(design::Palette::surface())})
        .background(design::Palette::paper());
}

}  // namespace brindlery::weather
