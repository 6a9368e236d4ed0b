#pragma once
// The comment block of a garment: the field "Mes commentaires", a preview of the settings the
// comment changes, and the two rows of season chips. The comment steers the garment's settings
// while the user types, except those the user changed by hand, which it never overrides again.
// The block edits the caller's garment and stores nothing: saving is the caller's business.

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "model/garment.hpp"
#include "ui/binding.hpp"
#include "ui/view.hpp"

namespace brindlery::wardrobe {

// A setting the comment can steer, and so one the user can take over by hand.
enum class SteeredField { category, warmth, formality, waterproof, preferredSeasons, excludedSeasons };

// What the block remembers between two edits of the comment.
struct FeedbackDraft {
    model::Garment original;           // the garment when the block appeared
    model::Garment last;               // what the comment produced at the previous edit
    std::set<SteeredField> manual;     // taken over by hand; only grows

    explicit FeedbackDraft(const model::Garment& garment);

    // The garment to show after the comment became `text`, `current` being the garment as edited.
    model::Garment update(const std::string& text, const model::Garment& current);

    bool operator==(const FeedbackDraft&) const = default;
};

// The preview line: what differs from when the block appeared (category) and the current warmth,
// formality and waterproofing, joined by " · ".
std::string settingsPreview(const model::Garment& original, const model::Garment& current);
// "Exclure certaines saisons", or "Saisons exclues · " and the excluded seasons in lower case.
std::string exclusionTitle(const model::Garment& garment);
// Tapping the chip of `season` in the preferred row (`excluding` false) or the excluded row: the
// season toggles in that row and leaves the other one.
void toggleSeason(model::Garment& garment, model::Season season, bool excluding);

class CommentControls : public ui::View {
public:
    CommentControls(ui::Binding<model::Garment> piece);

    ui::Binding<model::Garment> piece;

    ui::Node body(ui::Context& ctx) override;

    const FeedbackDraft& draft() const noexcept { return draft_; }

private:
    ui::Node seasons(const model::Garment& garment, bool excluding);

    FeedbackDraft draft_;
    bool seasonsOpen_ = false;
};

// The public block. Give it a new identity for another garment, so that a new draft is made.
class FeedbackFields : public ui::View {
public:
    explicit FeedbackFields(ui::Binding<model::Garment> piece) : piece(std::move(piece)) {}

    ui::Binding<model::Garment> piece;

    ui::Node body(ui::Context& ctx) override;
};

}  // namespace brindlery::wardrobe
