/*
 * Edits one outfit piece by piece on a draft and hands the result to a save callback. `target_`
 * steers the screen: while it is empty the list of pieces shows, and once a slot is selected the
 * wardrobe choices for that slot take its place. Choosing or removing a piece changes `draft_`,
 * keeps the earlier draft in `previous_` for one undo, and clears the slot. Nothing leaves the
 * editor until `commit`, which requires a real change, a draft without an issue and no earlier
 * submission.
 */
#include "today/outfit_editor.hpp"

#include <algorithm>
#include <utility>

#include "design/controls.hpp"
#include "design/fonts.hpp"
#include "design/palette.hpp"
#include "platform/text/text.hpp"
#include "today/piece_tile.hpp"

namespace brindlery::today {

using design::Fonts;
using design::Palette;
using model::Category;
using model::Garment;

namespace {

ui::Shape rounded(double radius) { return ui::Shape{ui::ShapeKind::roundedRectangle, radius, true}; }

// The ids keep the outfit's order, so a swap, an addition and a removal each give a different
// list; `body` uses it to key the haptic feedback.
std::vector<std::string> idsOf(const std::vector<Garment>& items) {
    std::vector<std::string> ids;
    for (const auto& g : items) ids.push_back(g.id);
    return ids;
}

}  // namespace

OutfitEditor::OutfitEditor(const std::vector<Garment>& items, const std::vector<Garment>& wardrobe, bool history,
                           model::Occasion style, std::optional<std::string> focus, Save save)
    : draft_(items, wardrobe, history), style_(style), initialStyle_(style), save_(std::move(save)) {
    // The baseline comes from the draft, not from the `items` argument, so whatever the draft does
    // with them on construction does not count as a change by the user.
    initial_ = draft_.items;
    // A focus that is not among the draft's pieces is ignored, and the editor then opens on the
    // list of pieces instead of an unusable slot.
    if (focus && std::any_of(draft_.items.begin(), draft_.items.end(), [&](const Garment& g) { return g.id == *focus; }))
        target_ = Target::replace(*focus);
}

// Compares contents instead of keeping a flag, so undoing the only change makes the outfit
// unchanged again and turns saving off. The order of the pieces counts too.
bool OutfitEditor::changed() const { return draft_.items != initial_ || style_ != initialStyle_; }

// `commit` and the save button both rely on this one rule, so a new condition for saving belongs
// here.
bool OutfitEditor::maySave() const { return changed() && !draft_.issue() && !submitted_; }

// Joins what is known about a garment: an unavailable one with the colour "bleu" and no brand
// gives "Indisponible · bleu". The category label steps in only when brand and colour are both
// empty, so the line is not left without a description.
std::string OutfitEditor::subtitle(const Garment& garment) {
    std::vector<std::string> parts;
    if (!garment.available) parts.push_back("Indisponible");
    if (garment.brand.empty() && garment.color.empty()) {
        parts.push_back(std::string(model::label(garment.category)));
    } else {
        if (!garment.brand.empty()) parts.push_back(garment.brand);
        if (!garment.color.empty()) parts.push_back(garment.color);
    }
    std::string out;
    for (const auto& p : parts) {
        // The separator goes in before each part but the first, so there is none at either end.
        if (!out.empty()) out += " · ";
        out += p;
    }
    return out;
}

// Explains an empty list of choices. The hint about the knit comes first because the user can act
// on it; otherwise the text depends on whether a recorded outfit or a new one is being edited.
std::string OutfitEditor::noChoiceMessage() const {
    bool topSlot = false;
    if (target_) {
        // The slot counts as a top in two ways: a top is being added, or the piece being replaced
        // is one. A replaced piece the draft no longer finds leaves this false.
        if (target_->kind == Target::Kind::add) topSlot = target_->category == Category::top;
        else if (auto piece = draft_.selected(*target_)) topSlot = piece->category == Category::top;
    }
    const bool hasKnit = std::any_of(draft_.items.begin(), draft_.items.end(),
                                     [](const Garment& g) { return g.category == Category::knit; });
    if (topSlot && hasKnit) return "Pour choisir un col roulé ou un pull, retire d’abord la maille.";
    return draft_.history ? "Tu peux garder cette pièce ou modifier le reste de la tenue."
                          : "Seules les pièces disponibles qui vont avec le reste de la tenue sont affichées.";
}

// The single way to change slot after construction. It clears the search as well, so a query typed
// for one slot does not filter the next; an empty slot leads back to the list of pieces.
void OutfitEditor::select(std::optional<Target> slot) {
    searching_ = false;
    query_.clear();
    target_ = std::move(slot);
}

void OutfitEditor::choose(const std::string& id) {
    if (!target_) return;
    // Copied before `apply`, which changes the draft in place. The copy becomes the undo step only
    // on success, so a refused choice leaves the earlier undo step untouched.
    engine::OutfitChanges before = draft_;
    // A refused choice leaves the draft as it was and the choices open.
    if (draft_.apply(id, *target_)) {
        previous_ = std::move(before);
        select(std::nullopt);
    }
}

void OutfitEditor::removeSelected() {
    if (!target_) return;
    auto piece = draft_.selected(*target_);
    // The button is already hidden for a piece that cannot go, but the rule is checked again here,
    // since the draft may differ from the one that was drawn.
    if (!piece || !draft_.canRemove(*piece)) return;
    // The undo step must be taken before the removal, or undoing would bring back the draft
    // without the piece.
    previous_ = draft_;
    draft_.remove(piece->id);
    select(std::nullopt);
}

// Goes back one step only: each change overwrites `previous_`, and it is emptied here, so a second
// call does nothing. The style is not part of the draft and keeps its current value.
void OutfitEditor::undo() {
    if (!previous_) return;
    draft_ = std::move(*previous_);
    previous_.reset();
}

void OutfitEditor::commit(const std::function<void()>& dismiss) {
    // Guarded here as well as by the disabled button: a second tap in the same frame saves nothing.
    if (!maySave()) return;
    // Set before the callback runs, so a call to `commit` from within it is already refused by
    // `maySave`. Saving comes before dismissing, while the editor is still on screen.
    submitted_ = true;
    if (save_) save_(draft_.items, style_);
    if (dismiss) dismiss();
}

// The upper card stays visible in both modes. Its left side is the board of pictures; its right
// side shows the style and undo while no slot is selected, and otherwise the slot's title and,
// where allowed, its removal.
ui::Node OutfitEditor::preview(const ui::Environment&) {
    // The board: the outfit's pictures, each a way into its replacement.
    std::vector<ui::Node> tiles;
    // The id is copied into the action because `g` refers to an element of `draft_.items`, which
    // may have been replaced by the time of the tap.
    for (const auto& g : draft_.items)
        tiles.push_back(ui::Button(pieceImage(g, false, 64, 64), [this, id = g.id] { select(Target::replace(id)); })
                            .accessibilityLabel(g.name)
                            .accessibilityHint("Remplacer cette pièce")
                            .identity(g.id));
    ui::Frame boardFrame;
    // Two pictures of 64, a gap of 4 and a padding of 5 on both sides need 142 points, which fits
    // this width.
    boardFrame.width = 158;
    ui::Node board = ui::Grid({ui::GridItem{}, ui::GridItem{}}, std::move(tiles))
                         .spacing(4)
                         .padding(5)
                         .frame(boardFrame)
                         .background(Palette::photoSurface(), rounded(15));

    std::vector<ui::Node> side;
    if (!target_) {
        const std::string name(model::label(style_));
        // Only a recorded outfit can change its style here. The picker writes straight into
        // `style_`, which `changed` compares with the initial one, so a new style alone is enough
        // to allow saving.
        if (draft_.history) {
            std::vector<ui::Option<model::Occasion>> styles;
            for (model::Occasion o : model::occasionCases) styles.push_back({std::string(model::label(o)), o});
            ui::Frame row;
            row.minHeight = 38;
            side.push_back(ui::Menu(ui::HStack({ui::Text(name).font(Fonts::book(20)),
                                                ui::SystemImage("chevron.down").font(ui::Font::caption)})
                                        .spacing(5)
                                        .frame(row),
                                    {ui::Picker<model::Occasion>("Style", ui::Binding<model::Occasion>::to(style_),
                                                                 std::move(styles))})
                               .accessibilityLabel("Style, " + name)
                               .id("outfit-style"));
        } else {
            side.push_back(ui::Text(name).font(Fonts::book(21)).foreground(Palette::ink()));
        }
        side.push_back(ui::Text("Touche une pièce pour la remplacer.")
                           .font(ui::Font::footnote)
                           .foreground(Palette::muted()));
        // Present only while there is a step to go back to. It belongs to the branch without a
        // slot, so undo is not offered in the middle of a choice.
        if (previous_) {
            ui::Frame h;
            h.minHeight = 36;
            side.push_back(ui::Button(ui::Label("Revenir", "arrow.uturn.backward"), [this] { undo(); })
                               .font(ui::Font::footnote)
                               .fontWeight(ui::Weight::medium)
                               .frame(h)
                               .accessibilityLabel("Annuler le dernier changement de pièce")
                               .id("outfit-undo"));
        }
    } else {
        const auto piece = draft_.selected(*target_);
        // Three cases in order: the piece being replaced gives its name, an added slot gives its
        // category, and a replacement whose piece is not found falls back to a neutral word.
        std::string title = piece ? piece->name
                            : target_->kind == Target::Kind::add ? std::string(model::label(target_->category))
                                                                 : std::string("Pièce");
        // The heading follows whether a piece was found, not the kind of target.
        side.push_back(ui::Text(piece ? "REMPLACER" : "AJOUTER").font(Fonts::smallCaps()).foreground(Palette::forest()));
        side.push_back(ui::Text(std::move(title)).font(Fonts::book(19)).foreground(Palette::ink()));
        if (piece && draft_.canRemove(*piece)) {
            ui::Frame h;
            h.minHeight = 36;
            side.push_back(ui::Button(ui::Label("Retirer", "minus.circle"), [this] { removeSelected(); })
                               .font(ui::Font::footnote)
                               .fontWeight(ui::Weight::medium)
                               .frame(h)
                               .accessibilityHint("Retirer uniquement de cette tenue")
                               .id("outfit-remove"));
        }
    }
    ui::Frame rest;
    rest.maxWidth = ui::infinity;
    rest.alignment = ui::Alignment::leading;
    return ui::HStack({std::move(board), ui::VStack(std::move(side)).alignment(ui::Alignment::leading).spacing(8).frame(rest)})
        .spacing(16)
        .padding(15)
        .background(Palette::surface(), rounded(22))
        .id("outfit-start");
}

// The list shown while no slot is selected. Both ways out of it go through `select`: a row targets
// its own piece, and the menu targets a category to add.
ui::Node OutfitEditor::composition() {
    const auto additions = draft_.additions();
    ui::Node add;
    // The menu lists just the categories the draft says can be added. When there are none, `add`
    // stays an empty node and the header keeps its title alone.
    if (!additions.empty()) {
        std::vector<ui::Node> items;
        for (Category c : additions)
            items.push_back(ui::Button(std::string(model::label(c)), [this, c] { select(Target::add(c)); }));
        ui::Frame h;
        h.height = 39;
        add = ui::Menu(ui::Label("Ajouter", "plus")
                           .font(ui::Font::subheadline)
                           .fontWeight(ui::Weight::medium)
                           .padding(ui::EdgeInsets::horizontal(13))
                           .frame(h)
                           .foreground(Palette::onForest())
                           .background(Palette::forest(), ui::Shape{ui::ShapeKind::capsule}),
                       std::move(items))
                  .id("outfit-add");
    }

    ui::Frame wide;
    wide.maxWidth = ui::infinity;
    std::vector<ui::Node> rows;
    // Marks where to leave out the divider, so three pieces get two. An empty outfit needs no
    // special care, since the loop below does not run.
    const std::string lastID = draft_.items.empty() ? std::string{} : draft_.items.back().id;
    for (const auto& g : draft_.items) {
        ui::Node label =
            ui::HStack({garmentTile(g, true, 52, 61),
                        ui::VStack({ui::Text(g.name)
                                        .font(ui::Font::subheadline)
                                        .fontWeight(ui::Weight::medium)
                                        .foreground(Palette::ink())
                                        .lineLimit(2),
                                    ui::Text(subtitle(g)).font(ui::Font::caption).foreground(Palette::muted()).lineLimit(2)})
                            .alignment(ui::Alignment::leading)
                            .spacing(4),
                        ui::Spacer(),
                        ui::SystemImage("arrow.triangle.2.circlepath")
                            .font(ui::Font::subheadline)
                            .foreground(Palette::forest())
                            .frame(34, 34)
                            .background(Palette::flax(), ui::Shape{ui::ShapeKind::circle})})
                .padding(ui::EdgeInsets::vertical(8))
                .frame(wide);
        rows.push_back(ui::Button(std::move(label), [this, id = g.id] { select(Target::replace(id)); })
                           .accessibilityLabel("Remplacer " + g.name)
                           .id("outfit-focus-" + g.id)
                           .identity(g.id));
        // The suffix keeps the divider's identity apart from that of the row above it, which uses
        // the bare id.
        if (g.id != lastID) rows.push_back(ui::Divider().identity(g.id + "-divider"));
    }

    return ui::VStack({
        ui::HStack({ui::Text("Les pièces").font(Fonts::book(23)).foreground(Palette::ink()), ui::Spacer(), std::move(add)}),
        ui::VStack(std::move(rows))
            .spacing(0)
            .padding(ui::EdgeInsets::horizontal(13))
            .frame(wide)
            .background(Palette::surface(), rounded(19)),
    })
        .alignment(ui::Alignment::leading)
        .spacing(15);
}

// Requires a selected slot, because `target_` is dereferenced at once; `body` calls this only when
// there is one. The list is asked for again at each build, so it follows both the draft and the
// query.
ui::Node OutfitEditor::choices() {
    const auto candidates = draft_.options(*target_, query_);

    ui::Binding<std::string> search([this] { return query_; },
                                    [this](std::string v) {
                                        // Any edit of the text marks the search as active;
                                        // submitting the field or changing slot ends it.
                                        searching_ = true;
                                        query_ = std::move(v);
                                    });
    ui::Node clear;
    // Offered only when there is text to erase. It empties the query but leaves `searching_` as it
    // is, unlike the button shown when a search finds nothing.
    if (!query_.empty())
        clear = ui::Button(ui::SystemImage("xmark.circle.fill").foreground(Palette::muted()), [this] { query_.clear(); })
                    .accessibilityLabel("Effacer la recherche");
    ui::Frame rowHeight;
    rowHeight.height = 44;
    ui::Node searchRow = ui::HStack({ui::SystemImage("magnifyingglass").foreground(Palette::muted()),
                                     ui::TextField("Nom, marque, couleur…", search)
                                         .onSubmit([this] { searching_ = false; })
                                         .id("outfit-search"),
                                     std::move(clear)})
                             .spacing(10)
                             .padding(ui::EdgeInsets::horizontal(13))
                             .frame(rowHeight)
                             .background(Palette::surface(), rounded(15));

    ui::Node list;
    // Three outcomes: tiles when there are candidates, a way to drop the search when a typed query
    // matched nothing, and otherwise an explanation with a way back to the outfit. A query of
    // spaces alone counts as no query, so it reaches the last case.
    if (!candidates.empty()) {
        std::vector<ui::Node> tiles;
        for (const auto& g : candidates) {
            ui::Node picture = ui::ZStack({pieceImage(g, true, 96, 102).padding(9),
                                           ui::When(g.favorite, ui::SystemImage("heart.fill")
                                                                    .font(ui::Font::caption)
                                                                    .foreground(Palette::forest())
                                                                    .padding(5)
                                                                    .background(Palette::surface().opacity(0.94),
                                                                                ui::Shape{ui::ShapeKind::circle})
                                                                    .padding(4)
                                                                    .id("outfit-favorite-" + g.id))})
                                   .background(Palette::photoSurface(), rounded(16));
            // Shown under the name and also spoken in the accessibility label, so both say the
            // same thing about availability, brand and colour.
            const std::string sub = subtitle(g);
            // A tap goes to `choose`, which may refuse the piece and leave this list open.
            // Unavailable pieces can appear among the candidates, and their subtitle is coloured
            // differently to set them apart.
            tiles.push_back(
                ui::Button(ui::VStack({std::move(picture),
                                       ui::Text(g.name).font(ui::Font::caption).fontWeight(ui::Weight::semibold)
                                           .foreground(Palette::ink()).lineLimit(2),
                                       ui::Text(sub).font(ui::Font::caption2)
                                           .foreground(g.available ? Palette::muted() : Palette::copper())
                                           .lineLimit(2)})
                               .alignment(ui::Alignment::leading)
                               .spacing(4),
                           [this, id = g.id] { choose(id); })
                    .accessibilityLabel("Choisir " + g.name + ", " + sub)
                    .id("outfit-pick-" + g.id)
                    .identity(g.id));
        }
        list = ui::Grid({ui::GridItem{}, ui::GridItem{}, ui::GridItem{}}, std::move(tiles)).spacing(10);
    } else if (!platform::text::trimmed(query_).empty()) {
        list = ui::ContentUnavailable("Aucun résultat", "hanger", "Essaie une autre marque ou une couleur.",
                                      {ui::Button("Afficher toutes les pièces", [this] {
                                          query_.clear();
                                          searching_ = false;
                                      })});
    } else {
        list = ui::ContentUnavailable("Aucune autre pièce compatible", "hanger", noChoiceMessage(),
                                      {ui::Button("Revenir à la tenue", [this] { select(std::nullopt); })});
    }

    // The back button only clears the slot. The draft stays as it was, so leaving the choices
    // neither adds an undo step nor undoes anything.
    return ui::VStack({
        ui::HStack({ui::Text("Dans mon dressing").font(Fonts::book(21)).foreground(Palette::ink()), ui::Spacer(),
                    ui::Button(design::RoundIcon{"xmark", false}.body(), [this] { select(std::nullopt); })
                        .accessibilityLabel("Revenir à la tenue")
                        .id("outfit-back")}),
        std::move(searchRow),
        std::move(list),
    })
        .alignment(ui::Alignment::leading)
        .spacing(15);
}

// Builds the screen from the current draft: the card, the issue line if the draft has one, then
// either the choices or the list of pieces depending on `target_`.
ui::Node OutfitEditor::body(ui::Context& ctx) {
    const auto& env = ctx.env();
    const auto issue = draft_.issue();

    ui::Node issueLine;
    // The same `issue` that disables saving is shown here, so the user can read why the button is
    // off.
    if (issue)
        issueLine = ui::Label(*issue, "exclamationmark.circle")
                        .font(ui::Font::footnote)
                        .foreground(Palette::copper())
                        .id("outfit-issue");

    ui::Frame wide;
    wide.maxWidth = ui::infinity;
    wide.alignment = ui::Alignment::leading;
    ui::Node content = ui::VStack({preview(env), std::move(issueLine), target_ ? choices() : composition()})
                           .alignment(ui::Alignment::leading)
                           .frame(wide)
                           .spacing(15)
                           .padding(ui::EdgeInsets{14, 17, 14, 17});

    ui::Frame fill;
    fill.maxWidth = ui::infinity;
    fill.maxHeight = ui::infinity;
    fill.alignment = ui::Alignment::top;
    // Copied out of the environment because the toolbar actions run later, when the `env`
    // reference may no longer be valid. It may be empty, hence the checks before each call.
    auto dismiss = env.dismiss;
    // Cancel dismisses without calling the save callback, so the draft is dropped. Interactive
    // dismissal is disabled as soon as something has changed, even if an issue prevents saving, so
    // edits are not lost to a stray gesture.
    return ui::NavigationStack(ui::VStack({ui::ScrollView(std::move(content)).frame(fill)})
                                   .spacing(0)
                                   .background(Palette::paper())
                                   .sensoryFeedback(ui::Haptic::selection, idsOf(draft_.items)))
        .navigationTitle(draft_.history ? "Tenue du carnet" : "Ma tenue", true)
        .tint(Palette::forest())
        .toolbar(ui::ToolbarPlacement::cancellation, ui::Button("Annuler", [dismiss] {
                                                         if (dismiss) dismiss();
                                                     }).id("outfit-cancel"))
        .toolbar(ui::ToolbarPlacement::confirmation,
                 ui::Button("Enregistrer", [this, dismiss] { commit(dismiss); }).disabled(!maySave()).id("outfit-save"))
        .interactiveDismissDisabled(changed());
}

}  // namespace brindlery::today
