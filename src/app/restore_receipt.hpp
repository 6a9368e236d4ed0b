#pragma once
// The confirmation after a backup was restored: while the store's receipt is present, a dark pill
// "Ton dressing est prêt" shows at the top of the window; a success haptic plays, the screen reader
// hears the same words, and 3 seconds later the banner clears the receipt, unless a newer one has
// replaced it meanwhile.

#include <optional>
#include <string>

#include "platform/runtime/runtime.hpp"
#include "ui/view.hpp"

namespace brindlery::app {

inline constexpr const char* restoreText = "Ton dressing est prêt";

class RestoreReceipt : public ui::View {
public:
    RestoreReceipt(platform::runtime::Runtime& rt, ui::Binding<std::optional<std::string>> receipt)
        : rt_(rt), receipt_(std::move(receipt)) {}

    ui::Node body(ui::Context& ctx) override;

private:
    platform::runtime::Runtime& rt_;
    ui::Binding<std::optional<std::string>> receipt_;
};

}  // namespace brindlery::app
