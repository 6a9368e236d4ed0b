#pragma once
// The fixed word lists the engine reads garment names with. Every test is a plain substring test on
// text already lower-cased with accents kept: «Echarpe» is not «écharpe», «Col roule» is no knit.

#include <array>
#include <string_view>

namespace brindlery::engine::words {

inline constexpr std::array<std::string_view, 6> sportswear{"survêtement", "survetement", "jogging", "tracksuit",
    "sweatpant", "hoodie"};
inline constexpr std::array<std::string_view, 5> knitLookingTop{"pull", "sweat", "hoodie", "col roulé", "turtleneck"};
inline constexpr std::array<std::string_view, 4> tailoredOuterwear{"blazer", "costume", "suit jacket", "smoking"};
inline constexpr std::array<std::string_view, 4> sportTop{"t-shirt", "tshirt", "tee-shirt", "maillot"};
inline constexpr std::array<std::string_view, 3> townShoes{"bottine", "boot", "mocassin"};
inline constexpr std::array<std::string_view, 6> coldAccessory{"bonnet", "gants", "écharpe", "scarf", "beanie",
    "gloves"};
inline constexpr std::array<std::string_view, 2> sunglasses{"soleil", "sunglasses"};
inline constexpr std::array<std::string_view, 2> umbrella{"parapluie", "umbrella"};
inline constexpr std::array<std::string_view, 5> watch{"montre", "watch", "garmin", "omega", "oméga"};

template <std::size_t N>
constexpr bool containsAny(std::string_view lowered, const std::array<std::string_view, N>& list) {
    for (std::string_view word : list) {
        if (lowered.find(word) != std::string_view::npos) return true;
    }
    return false;
}

}  // namespace brindlery::engine::words
