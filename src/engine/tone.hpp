#pragma once
// What the engine reads from a garment's free colour, name and material texts: the colour family
// (`Tone`) and the shade, canonical colour, pattern and linen cues (`StyleCue`).
//
// Pure functions over values; the colour table is built once and then only read, so everything
// here is safe on any thread.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/garment.hpp"

namespace brindlery::engine {

// ---------------------------------------------------------------------------------------------
// Tone: the colour family of a colour text. `mixed` marks multicolour or printed pieces,
// `unknown` a text that names nothing recognisable. Never stored.

enum class Tone { neutral, blue, green, red, yellow, violet, mixed, unknown };
inline constexpr std::array<Tone, 8> toneCases{Tone::neutral, Tone::blue, Tone::green, Tone::red,
    Tone::yellow, Tone::violet, Tone::mixed, Tone::unknown};
std::string_view rawValue(Tone tone);

// Lower-cased, accent-free substring test over ordered word rows: «Bleu marine» is neutral
// ("marine" is tested before "bleu"), «Multicolore bleu» mixed. Never fails.
Tone toneOf(std::string_view color);

// ---------------------------------------------------------------------------------------------
// StyleCue

struct StyleCue {
    enum class Shade { light, dark, other };

    struct Color {
        std::string key;   // the framed words of the name: " bleu marine "
        std::string name;  // as shown: "bleu marine", "écru"

        bool operator==(const Color&) const = default;
    };

    Shade shade = Shade::other;
    // The canonical colour name found in the colour text, "bicolore" when it is both light and
    // dark, or absent.
    std::optional<std::string> color;
    bool pattern = false;  // the name announces stripes, checks, flowers or a print
    bool linen = false;    // the material is linen

    bool operator==(const StyleCue&) const = default;

    StyleCue() = default;
    // From the first 120 characters of `color`, 128 of `name` and 160 of `material`. Never fails.
    explicit StyleCue(const model::Garment& garment);

    // The framed, folded words of a text (French folding, cut at every character that is neither
    // a letter nor a digit): «T-shirt rayé» gives " t shirt raye "; an empty text two spaces.
    static std::string words(std::string_view text);

    // The 37 canonical colours, compound names before their parts; built once.
    static std::span<const Color> colors();

    // Whether two cuts balance each other: one relaxed or oversized, the other slim or regular.
    // Symmetric; false whenever one is unknown.
    static bool complementary(model::GarmentCut a, model::GarmentCut b);
};

inline constexpr std::array<StyleCue::Shade, 3> shadeCases{StyleCue::Shade::light, StyleCue::Shade::dark,
    StyleCue::Shade::other};
std::string_view rawValue(StyleCue::Shade shade);

}  // namespace brindlery::engine

// The engine's enumerations share the model's raw-value templates.
namespace brindlery::model {
template <>
std::optional<engine::Tone> fromRaw<engine::Tone>(std::string_view raw);
template <>
inline constexpr std::span<const engine::Tone> allCases<engine::Tone> = engine::toneCases;
template <>
std::optional<engine::StyleCue::Shade> fromRaw<engine::StyleCue::Shade>(std::string_view raw);
template <>
inline constexpr std::span<const engine::StyleCue::Shade> allCases<engine::StyleCue::Shade> = engine::shadeCases;
}  // namespace brindlery::model
