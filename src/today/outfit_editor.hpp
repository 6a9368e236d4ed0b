#pragma once
// The outfit editor: a sheet where the user reworks one outfit piece by piece — replace a piece by
// another garment, add one of a category the outfit can still take, remove one, undo the last piece
// change and, for a recorded outfit, change its style. The outfit-change rules decide what is
// offered and why the outfit cannot be saved yet; the editor hands the result back once through
// `save` and writes nothing itself.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/outfit_changes.hpp"
#include "model/garment.hpp"
#include "ui/view.hpp"

namespace brindlery::today {

class OutfitEditor : public ui::View {
public:
    using Save = std::function<void(const std::vector<model::Garment>&, model::Occasion)>;
    using Target = engine::OutfitChanges::Target;

    // `history`: a recorded outfit of the journal or the favourites is corrected (unavailable pieces
    // are then accepted and offered, and the style can be changed). `focus` opens the replacement
    // of that piece when the outfit holds it.
    OutfitEditor(const std::vector<model::Garment>& items, const std::vector<model::Garment>& wardrobe,
                 bool history, model::Occasion style, std::optional<std::string> focus, Save save);

    ui::Node body(ui::Context& ctx) override;

    bool changed() const;
    bool maySave() const;
    const engine::OutfitChanges& draft() const noexcept { return draft_; }
    const std::optional<Target>& target() const noexcept { return target_; }
    model::Occasion style() const noexcept { return style_; }
    bool canUndo() const noexcept { return previous_.has_value(); }

    // Brand and colour, else the category's name; "Indisponible" first for an unavailable piece.
    static std::string subtitle(const model::Garment& garment);
    // Why no candidate is shown for the current slot.
    std::string noChoiceMessage() const;

private:
    void select(std::optional<Target> slot);
    void choose(const std::string& id);
    void removeSelected();
    void undo();
    void commit(const std::function<void()>& dismiss);

    ui::Node preview(const ui::Environment& env);
    ui::Node composition();
    ui::Node choices();

    engine::OutfitChanges draft_;
    model::Occasion style_;
    std::optional<Target> target_;
    std::string query_;
    std::optional<engine::OutfitChanges> previous_;
    bool submitted_ = false;
    bool searching_ = false;
    std::vector<model::Garment> initial_;
    model::Occasion initialStyle_;
    Save save_;
};

}  // namespace brindlery::today
