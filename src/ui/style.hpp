#pragma once
// Typed values of the view modifiers: fonts, colours, geometry, accessibility traits. They are
// plain data so that the web shell can turn them into CSS without knowing any screen.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace brindlery::ui {

enum class ColorScheme { light, dark };

// A colour is either a literal or a named pair resolved against the colour scheme at render time,
// so that switching the scheme never needs the screens to rebuild their values.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Rgba&) const = default;
};

struct Color {
    std::string name;  // palette name; empty for a literal
    Rgba light;
    Rgba dark;

    static Color rgb(double r, double g, double b, double a = 1) { return {{}, {r, g, b, a}, {r, g, b, a}}; }
    static Color grey(double white, double a = 1) { return rgb(white, white, white, a); }
    static Color dynamic(std::string name, Rgba light, Rgba dark) { return {std::move(name), light, dark}; }

    Rgba resolve(ColorScheme scheme) const { return scheme == ColorScheme::dark ? dark : light; }
    Color opacity(double factor) const {
        Color c = *this;
        c.light.a *= factor;
        c.dark.a *= factor;
        return c;
    }
    bool operator==(const Color&) const = default;
};

enum class TextStyle {
    largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2
};
enum class Weight { regular, medium, semibold, bold, heavy };
enum class Design { standard, rounded, monospaced };

struct Font {
    std::optional<TextStyle> style;  // scales with the text size; absent for a fixed size
    double size = 0;                 // points, when `style` is absent
    Weight weight = Weight::regular;
    Design design = Design::standard;
    bool monospacedDigits = false;

    static Font of(TextStyle s) { return Font{s}; }
    static Font system(double points, Weight w = Weight::regular, Design d = Design::standard) {
        return Font{std::nullopt, points, w, d};
    }
    Font weighted(Weight w) const { Font f = *this; f.weight = w; return f; }
    Font designed(Design d) const { Font f = *this; f.design = d; return f; }
    bool operator==(const Font&) const = default;

    static const Font largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote,
        caption, caption2;
};
inline const Font Font::largeTitle{TextStyle::largeTitle};
inline const Font Font::title{TextStyle::title};
inline const Font Font::title2{TextStyle::title2};
inline const Font Font::title3{TextStyle::title3};
inline const Font Font::headline{TextStyle::headline};
inline const Font Font::body{TextStyle::body};
inline const Font Font::callout{TextStyle::callout};
inline const Font Font::subheadline{TextStyle::subheadline};
inline const Font Font::footnote{TextStyle::footnote};
inline const Font Font::caption{TextStyle::caption};
inline const Font Font::caption2{TextStyle::caption2};

enum class Alignment { center, leading, trailing, top, bottom, topLeading, topTrailing, bottomLeading, bottomTrailing };

struct EdgeInsets {
    double top = 0, leading = 0, bottom = 0, trailing = 0;
    static EdgeInsets all(double v) { return {v, v, v, v}; }
    static EdgeInsets horizontal(double v) { return {0, v, 0, v}; }
    static EdgeInsets vertical(double v) { return {v, 0, v, 0}; }
    bool operator==(const EdgeInsets&) const = default;
};

inline constexpr double infinity = std::numeric_limits<double>::infinity();

// Every bound is optional; `infinity` as a maximum fills the space offered.
struct Frame {
    std::optional<double> width, height;
    std::optional<double> minWidth, maxWidth, minHeight, maxHeight;
    Alignment alignment = Alignment::center;
    bool operator==(const Frame&) const = default;
};

enum class ShapeKind { rectangle, roundedRectangle, capsule, circle };

struct Shape {
    ShapeKind kind = ShapeKind::rectangle;
    double cornerRadius = 0;
    bool continuous = false;  // "squircle" corners
    bool operator==(const Shape&) const = default;
};

struct Background {
    Color color;
    Shape shape;
    std::optional<Color> stroke;  // outline drawn over the fill
    double strokeWidth = 0;
    bool operator==(const Background&) const = default;
};

struct Shadow {
    Color color;
    double radius = 0, x = 0, y = 0;
    bool operator==(const Shadow&) const = default;
};

// How a control looks while it is held down, and how it moves between the two looks (a spring;
// response 0 means no animation). Renderers show it for the press the screen cannot see.
struct PressEffect {
    double opacity = 1, scale = 1;
    double springResponse = 0, dampingFraction = 1;
    bool operator==(const PressEffect&) const = default;
};

enum class Trait : std::uint32_t {
    button = 1u << 0, header = 1u << 1, selected = 1u << 2, image = 1u << 3, link = 1u << 4,
    staticText = 1u << 5, updatesFrequently = 1u << 6
};
inline constexpr std::uint32_t bit(Trait t) { return static_cast<std::uint32_t>(t); }

struct Accessibility {
    std::string identifier, label, hint, value;
    std::uint32_t traits = 0;
    bool has(Trait t) const { return (traits & bit(t)) != 0; }
    bool operator==(const Accessibility&) const = default;
};

enum class DynamicTypeSize {
    xSmall, small, medium, large, xLarge, xxLarge, xxxLarge,
    accessibility1, accessibility2, accessibility3, accessibility4, accessibility5
};

enum class ScenePhase { active, inactive, background };

enum class Haptic { selection, success, warning, error };

}  // namespace brindlery::ui
