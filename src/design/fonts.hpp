#pragma once
// The two named fonts. Large design sizes become scalable text styles so that headings follow the
// user's text size; small ones stay at their exact size.

#include "ui/style.hpp"

namespace brindlery::design {

struct Fonts {
    // 32+ largeTitle heavy, [26, 32) title heavy, [21, 26) title2 bold, [18, 21) title3 bold,
    // below 18 a fixed semibold system font of exactly that size.
    static ui::Font book(double size);
    // caption2 semibold (a small caption, not true small capitals).
    static const ui::Font& smallCaps();
};

}  // namespace brindlery::design
