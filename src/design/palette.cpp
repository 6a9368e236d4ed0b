/*
 * Defines the colour accessors through one macro, each holding a static colour that is built on
 * the first call from two packed hex values and then returned by reference.
 */
#include "design/palette.hpp"

#include <cstdint>
#include <string>

namespace brindlery::design {

namespace {

// Unpacks red, green and blue from the high to the low byte, with full alpha: 0x8A4E20 gives 138,
// 78 and 32 over 255, about 0.54, 0.31 and 0.13.
ui::Rgba rgb(std::uint32_t value) {
    return {static_cast<double>((value >> 16) & 0xFF) / 255.0, static_cast<double>((value >> 8) & 0xFF) / 255.0,
            static_cast<double>(value & 0xFF) / 255.0, 1.0};
}

// Light value for the light (or unspecified) appearance, dark value for the dark one.
ui::Color paired(std::string name, std::uint32_t light, std::uint32_t dark) {
    return ui::Color::dynamic(std::move(name), rgb(light), rgb(dark));
}

}  // namespace

// The accessor's own name becomes the colour's name string, so renaming one renames the other. The
// local static is initialised once, even if threads race to the first call.
#define BRINDLERY_PALETTE_COLOR(NAME, LIGHT, DARK)              \
    const ui::Color& Palette::NAME() {                          \
        static const ui::Color color = paired(#NAME, LIGHT, DARK); \
        return color;                                           \
    }

BRINDLERY_PALETTE_COLOR(paper, 0xF6F5F2, 0x101013)
BRINDLERY_PALETTE_COLOR(surface, 0xFFFFFF, 0x1C1C21)
BRINDLERY_PALETTE_COLOR(photoSurface, 0xFFFFFF, 0x383840)
BRINDLERY_PALETTE_COLOR(ink, 0x101013, 0xF8F7F5)
BRINDLERY_PALETTE_COLOR(muted, 0x60606A, 0xBDBDC7)
BRINDLERY_PALETTE_COLOR(forest, 0x121216, 0xF5F5F7)
BRINDLERY_PALETTE_COLOR(onForest, 0xFFFFFF, 0x18181B)
BRINDLERY_PALETTE_COLOR(haze, 0xE8EAFE, 0x282942)
BRINDLERY_PALETTE_COLOR(flax, 0xEAE9E6, 0x2B2B32)
BRINDLERY_PALETTE_COLOR(ulvarBlue, 0x394DE8, 0xA9B4FF)
BRINDLERY_PALETTE_COLOR(ulvarWash, 0xE8EBFF, 0x272B4A)
BRINDLERY_PALETTE_COLOR(copper, 0x8A4E20, 0xF1B78B)
BRINDLERY_PALETTE_COLOR(onCopper, 0xFFFFFF, 0x38200D)
BRINDLERY_PALETTE_COLOR(garmentShade, 0x171E1B, 0x040A07)

#undef BRINDLERY_PALETTE_COLOR

}  // namespace brindlery::design
