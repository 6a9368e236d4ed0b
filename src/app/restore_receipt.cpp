/*
 * Shows the confirmation while the receipt binding holds a value, and empties that binding after a
 * delay. Each render reads the binding and attaches a task keyed on its value; the task announces
 * the text, sleeps, then clears the receipt, which takes the pill away.
 */
#include "app/restore_receipt.hpp"

#include <chrono>
#include <utility>

#include "design/palette.hpp"

namespace brindlery::app {

namespace {

using Announce = std::function<void(const std::string&)>;

platform::runtime::Task<void> clearLater(platform::runtime::Runtime& rt,
                                         ui::Binding<std::optional<std::string>> receipt, Announce announce) {
    // Remembers which receipt this task is for, to compare after the sleep.
    const std::optional<std::string> shown = receipt.get();
    if (!shown) co_return;
    if (announce) announce(restoreText);
    // A cancelled sleep (a new receipt, or the view went away) ends the task here, untouched.
    co_await rt.sleep(std::chrono::seconds(3));
    // An older task must never clear a newer receipt.
    if (receipt.get() == shown) receipt.set(std::nullopt);
}

}  // namespace

ui::Node RestoreReceipt::body(ui::Context& ctx) {
    const std::optional<std::string> receipt = receipt_.get();
    const auto& env = ctx.env();

    // Stays an empty node without a receipt. The outer stack is returned either way, so the change
    // handler and the task are in place for the next one.
    ui::Node pill;
    if (receipt) {
        ui::EdgeInsets inner{12, 18, 12, 18};
        ui::EdgeInsets above;
        above.top = 12;
        ui::Shadow shadow;
        shadow.color = ui::Color::grey(0, 0.09);
        shadow.radius = 8;
        shadow.y = 3;
        pill = ui::VStack({ui::Label(restoreText, "checkmark.circle.fill")
                               .font(ui::Font::subheadline)
                               .fontWeight(ui::Weight::semibold)
                               .foreground(design::Palette::surface())
                               .padding(inner)
                               .background(design::Palette::ink(), ui::Shape{ui::ShapeKind::capsule, 0, true})
                               .shadow(shadow)})
                   .padding(above)
                   .id("restore-success");
    }
    auto haptic = env.haptic;
    auto announce = env.announce;
    // The closures hold copies and a reference to the runtime, not `this`, so they do not depend
    // on the view object; the runtime must outlive them.
    auto& rt = rt_;
    auto binding = receipt_;
    return ui::VStack({std::move(pill)})
        .alignment(ui::Alignment::center)
        .onChange(receipt,
                  [haptic](const std::optional<std::string>& now) {
                      // Clearing the receipt is a change too, and must not play the haptic.
                      if (now && haptic) haptic(ui::Haptic::success);
                  })
        .task(receipt, ui::runtimeTask([&rt, binding, announce] { return clearLater(rt, binding, announce); }));
}

}  // namespace brindlery::app
