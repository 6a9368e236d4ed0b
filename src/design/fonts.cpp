/*
 * Maps a design size to a text style through descending thresholds, and keeps one shared caption
 * font.
 */
#include "design/fonts.hpp"

namespace brindlery::design {

ui::Font Fonts::book(double size) {
    using ui::Font;
    using ui::Weight;
    // Keep the largest threshold first: a size of 32 would also pass the test for 18.
    if (size >= 32) return Font::largeTitle.weighted(Weight::heavy);
    if (size >= 26) return Font::title.weighted(Weight::heavy);
    if (size >= 21) return Font::title2.weighted(Weight::bold);
    if (size >= 18) return Font::title3.weighted(Weight::bold);
    return Font::system(size, Weight::semibold);
}

const ui::Font& Fonts::smallCaps() {
    static const ui::Font font = ui::Font::caption2.weighted(ui::Weight::semibold);
    return font;
}

}  // namespace brindlery::design
