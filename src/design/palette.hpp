#pragma once
// The program's fourteen named colours. Each is a light/dark pair that the renderer resolves against
// the colour scheme in force, so switching the appearance never rebuilds the values.

#include "ui/style.hpp"

namespace brindlery::design {

struct Palette {
    static const ui::Color& paper();         // screen backgrounds
    static const ui::Color& surface();       // cards, inactive round icons
    static const ui::Color& photoSurface();  // behind garment pictures
    static const ui::Color& ink();           // default foreground, primary text
    static const ui::Color& muted();         // secondary text
    static const ui::Color& forest();        // filled buttons, active round icons
    static const ui::Color& onForest();      // text and icons on forest
    static const ui::Color& haze();          // information and advice panels
    static const ui::Color& flax();          // unfilled buttons
    static const ui::Color& ulvarBlue();     // the application's tint
    static const ui::Color& ulvarWash();     // tinted backgrounds that go with ulvarBlue
    static const ui::Color& copper();        // accent
    static const ui::Color& onCopper();      // text on copper
    static const ui::Color& garmentShade();  // shadow of garment pictures
};

}  // namespace brindlery::design
