/*
 * Builds the capsule buttons, round icons and appearance picker as ui nodes. Both button overloads
 * end in one makeBody call, whose press effect is then moved from the label to the finished
 * button. The number the picker stores is the one themeScheme turns into a forced colour scheme.
 */
#include "design/controls.hpp"

#include <algorithm>
#include <cstdint>

#include "design/palette.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "ui/window.hpp"

namespace brindlery::design {

using namespace ui;

std::optional<ColorScheme> themeScheme(int theme) {
    if (theme == 0) return std::nullopt;
    return theme == 2 ? ColorScheme::dark : ColorScheme::light;
}

Node CapsuleAction::makeBody(Node label, bool pressed, bool reduceMotion) const {
    Frame frame;
    frame.maxWidth = infinity;
    frame.minHeight = 50;
    frame.alignment = Alignment::center;
    Shape capsule{ShapeKind::capsule, 0, true};
    PressEffect effect;
    effect.opacity = 0.8;
    // With reduced motion the scale stays at 1 and the spring keeps its defaults, so a press only
    // dims the label to 0.8.
    effect.scale = reduceMotion ? 1.0 : 0.976;
    if (!reduceMotion) {
        effect.springResponse = 0.18;
        effect.dampingFraction = 0.85;
    }
    return std::move(label)
        .font(Font::subheadline.weighted(Weight::semibold))
        .lineLimit(1)
        .minimumScaleFactor(0.8)
        .frame(frame)
        .foreground(filled ? Palette::onForest() : Palette::forest())
        .background(filled ? Palette::forest() : Palette::flax(), capsule)
        .opacity(pressed ? effect.opacity : 1.0)
        .scale(pressed ? effect.scale : 1.0)
        .pressEffect(effect);
}

Node CapsuleAction::button(Node label, std::function<void()> action, const Environment& env) const {
    Node body = makeBody(std::move(label), false, env.reduceMotion);
    // makeBody sets a press effect on every path, so the dereference holds. Copy it before the
    // reset; left on the label too, the effect would be nested inside the button's own.
    PressEffect effect = *body.mods.pressEffect;
    body.mods.pressEffect.reset();
    Frame fill;
    fill.maxWidth = infinity;
    return Button(std::move(body), std::move(action)).frame(fill).pressEffect(effect);
}

Node CapsuleAction::button(std::string title, std::function<void()> action, const Environment& env) const {
    return button(Text(std::move(title)), std::move(action), env);
}

Node RoundIcon::body() const {
    Background circle;
    circle.color = active ? Palette::forest() : Palette::surface();
    circle.shape = Shape{ShapeKind::circle};
    circle.stroke = Palette::ink().opacity(0.08);
    circle.strokeWidth = 1;
    // The circle is fixed at 40 by 40 while the icon's font follows the text size, hence the cap
    // at xxxLarge.
    return SystemImage(icon)
        .font(Font::callout.weighted(Weight::medium))
        .environment([](Environment& e) { e.textSize = std::min(e.textSize, DynamicTypeSize::xxxLarge); })
        .foreground(active ? Palette::onForest() : Palette::forest())
        .frame(40, 40)
        .background(std::move(circle));
}

Node ThemeOptions::body(Context& ctx) {
    auto& defaults = ctx.store<platform::defaults::UserDefaults>();
    // Both closures keep a reference to the store, so it must outlive the binding. An absent value
    // reads as 0, which selects "Système".
    Binding<int> theme(
        [&defaults] { return defaults.get<int>(themeKey).valueOr(0); },
        [&defaults](int value) { defaults.set(themeKey, static_cast<std::int64_t>(value)); });
    return Section("Apparence", {
                                    Picker<int>("Apparence", theme,
                                                {{"Système", 0}, {"Clair", 1}, {"Sombre", 2}})
                                        .pickerStyle(PickerStyle::segmented)
                                        .id("appearance"),
                                });
}

}  // namespace brindlery::design
