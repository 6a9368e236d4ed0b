#pragma once
// The validation panel: when today's worn look holds pieces that still deserve a question, the
// user may correct each of them (category, style, warmth, waterproofing, brand, comment) or confirm
// it, then validates the outfit. The panel hands back only the pieces that were corrected or
// confirmed; it writes nothing itself and does not close after a submit (the caller does).

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/garment.hpp"
#include "model/validation.hpp"
#include "ui/view.hpp"

namespace brindlery::today {

// "Sport", "Décontracté", "Soigné", "Habillé"; out-of-range values are clamped.
std::string styleLabel(std::int64_t formality);
// "Très léger", "Léger", "Mi-saison", "Chaud", "Très chaud"; out-of-range values are clamped.
std::string warmthLabel(std::int64_t warmth);

class ValidationPanel : public ui::View {
public:
    using Submit = std::function<void(const std::vector<model::Garment>&)>;

    ValidationPanel(model::Validation selection, Submit submit);

    ui::Node body(ui::Context& ctx) override;

    // The corrections a submit hands back: every piece while "Tout est juste" is on, else the
    // confirmed pieces and those that differ from their question, in the panel's order.
    std::vector<model::Garment> ready() const;
    // Style, warmth and preferred seasons, joined by " · ".
    static std::string summary(const model::Garment& piece);

    const std::vector<model::Garment>& pieces() const noexcept { return pieces_; }
    const std::optional<std::string>& focus() const noexcept { return focus_; }
    // The card the panel last scrolled to the top, a quarter of a second after it was opened.
    const std::optional<std::string>& scrolledTo() const noexcept { return scrolledTo_; }

private:
    ui::Node card(std::size_t position, const std::vector<model::Garment>& ready, ui::Context& ctx);
    void toggleCard(const std::string& id);

    model::Validation selection_;
    Submit submit_;
    std::vector<model::Garment> pieces_;
    std::optional<std::string> focus_;
    std::set<std::string> confirmed_;
    bool everything_ = false;
    // Bumped at each opening; the deferred scroll is keyed on it.
    std::uint64_t openings_ = 0;
    std::optional<std::string> scrolledTo_;
};

}  // namespace brindlery::today
