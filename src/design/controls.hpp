#pragma once
// The shared controls: the capsule button of the main actions, the round icon of toolbar-like
// buttons and menus, and the appearance section of the settings.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "ui/view.hpp"

namespace brindlery::design {

// The setting the appearance picker writes: 0 follows the system, 1 light, 2 dark.
inline constexpr std::string_view themeKey = "Morvel.mode";

// The colour scheme the application forces for a stored theme: none for 0, dark for 2, light for
// anything else (1 and every unexpected value).
std::optional<ui::ColorScheme> themeScheme(int theme);

// The button style of the main actions: a full-width capsule, filled (primary) or not.
struct CapsuleAction {
    bool filled = false;

    // What the style draws for a label in a given pressed state.
    ui::Node makeBody(ui::Node label, bool pressed, bool reduceMotion) const;
    // A button in this style. The pressed look is carried as the button's press effect, which the
    // renderer shows while the button is held.
    ui::Node button(ui::Node label, std::function<void()> action, const ui::Environment& env) const;
    ui::Node button(std::string title, std::function<void()> action, const ui::Environment& env) const;
};

// The round icon used as the label of toolbar-like buttons and menus; it has no action of its own.
struct RoundIcon {
    std::string icon;
    bool active = false;

    ui::Node body() const;
};

// The appearance section: a segmented picker over the stored theme. Reads and writes the user
// defaults the environment provides.
class ThemeOptions : public ui::View {
public:
    ui::Node body(ui::Context& ctx) override;
};

}  // namespace brindlery::design
