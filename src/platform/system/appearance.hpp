/*
 * Holds one snapshot of the appearance settings and notifies observers when it changes.
 * Single-field setters build a full new snapshot and pass it to `set`, the one place that
 * compares, stores and notifies. The enums list their cases in arrays behind `allCases`, so a new
 * case must also be added to its array by hand.
 */
#pragma once
// The system's appearance and accessibility settings, as the screens read them from their
// environment. Values are set by the shell (the browser's preferences) or by tests; observers are
// told after each real change.

#include <array>
#include <string_view>

#include "platform/observe/observable.hpp"
#include "platform/system/enums.hpp"

namespace brindlery::platform::system {

enum class ColorScheme { light, dark };
inline constexpr std::array<ColorScheme, 2> colorSchemeCases{ColorScheme::light, ColorScheme::dark};
template <>
inline constexpr std::span<const ColorScheme> allCases<ColorScheme> = colorSchemeCases;
std::string_view rawValue(ColorScheme scheme);

// The text sizes, smallest first; `large` is the default.
enum class TextSize {
    xSmall, small, medium, large, xLarge, xxLarge, xxxLarge,
    accessibility1, accessibility2, accessibility3, accessibility4, accessibility5,
};
inline constexpr std::array<TextSize, 12> textSizeCases{TextSize::xSmall, TextSize::small, TextSize::medium,
    TextSize::large, TextSize::xLarge, TextSize::xxLarge, TextSize::xxxLarge, TextSize::accessibility1,
    TextSize::accessibility2, TextSize::accessibility3, TextSize::accessibility4, TextSize::accessibility5};
template <>
inline constexpr std::span<const TextSize> allCases<TextSize> = textSizeCases;
std::string_view rawValue(TextSize size);
// Relies on declaration order: `xxxLarge` gives false, `accessibility1` and the sizes after it
// give true.
inline bool isAccessibilitySize(TextSize size) { return size >= TextSize::accessibility1; }

struct AppearanceSettings {
    ColorScheme colorScheme = ColorScheme::light;
    bool reduceMotion = false;
    bool voiceOverRunning = false;
    TextSize textSize = TextSize::large;

    // Defaulted, so a new field joins the change check in `set` by itself.
    bool operator==(const AppearanceSettings&) const = default;
};

// Main thread.
class Appearance : public observe::Observable {
public:
    explicit Appearance(AppearanceSettings initial = {}) : current_(initial) {}
    const AppearanceSettings& current() const { return current_; }

    void set(const AppearanceSettings& settings) {
        if (settings == current_) return;
        // Stored before notifying, so an observer that reads `current()` gets the new values.
        current_ = settings;
        notify();
    }
    void setColorScheme(ColorScheme v) { with([&](auto& s) { s.colorScheme = v; }); }
    void setReduceMotion(bool v) { with([&](auto& s) { s.reduceMotion = v; }); }
    void setVoiceOverRunning(bool v) { with([&](auto& s) { s.voiceOverRunning = v; }); }
    void setTextSize(TextSize v) { with([&](auto& s) { s.textSize = v; }); }

private:
    template <class F>
    void with(F change) {
        // Works on a copy: editing `current_` in place would make `set` compare it with itself,
        // find no difference and notify no one.
        auto next = current_;
        change(next);
        set(next);
    }
    AppearanceSettings current_;
};

}  // namespace brindlery::platform::system
