/*
 * Draws the sheet as an accordion with at most one card open, and passes the outcome to the submit
 * callback. Edits go through bindings into `pieces_`, while `selection_.questions` stays as
 * received and serves as the baseline. `ready()` compares the two position by position, so both
 * lists must keep the same order. Its result drives the ticks, the count, the button label, the
 * dismissal guard and the submitted list. Opening a card also bumps `openings_`, which keys the
 * delayed scroll that `body` attaches.
 */
#include "today/validation_panel.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include <fmt/format.h>

#include "design/controls.hpp"
#include "design/fonts.hpp"
#include "design/palette.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/text/text.hpp"
#include "today/piece_tile.hpp"
#include "ui/window.hpp"
#include "wardrobe/comment_controls.hpp"

namespace brindlery::today {

using design::Palette;
using model::Garment;

namespace {

// The index is the stored formality, so reordering these names would relabel existing garments.
// The size is tied to the clamp in `styleLabel` and to the picker loop in `card`, both of which
// stop at 3.
constexpr std::array<const char*, 4> styleNames{"Sport", "Décontracté", "Soigné", "Habillé"};
constexpr std::array<const char*, 5> warmthNames{"Très léger", "Léger", "Mi-saison", "Chaud", "Très chaud"};

// Waits a quarter of a second, then scrolls the card up. A wait cut short because the panel went
// away ends here: there is nothing left to scroll.
platform::runtime::Task<void> scrollLater(platform::runtime::Runtime& rt, std::function<void()> scroll) {
    // `scroll` is a by-value parameter, so the coroutine owns its copy across the wait; `rt` is
    // only referenced and must outlive the task.
    co_await rt.sleep(std::chrono::milliseconds(240));
    scroll();
}

}  // namespace

std::string styleLabel(std::int64_t formality) {
    // Clamping comes before the cast because a negative value would turn into a huge index: -2
    // gives "Sport", 9 gives "Habillé". Only the label is clamped; the garment keeps its stored
    // number.
    return styleNames[static_cast<std::size_t>(std::clamp<std::int64_t>(formality, 0, 3))];
}

std::string warmthLabel(std::int64_t warmth) {
    return warmthNames[static_cast<std::size_t>(std::clamp<std::int64_t>(warmth, 0, 4))];
}

// `pieces_` is copied from the member, since the parameter has already been moved from. This
// relies on `selection_` being declared before `pieces_` in the class.
ValidationPanel::ValidationPanel(model::Validation selection, Submit submit)
    : selection_(std::move(selection)), submit_(std::move(submit)), pieces_(selection_.questions) {}

std::vector<Garment> ValidationPanel::ready() const {
    std::vector<Garment> out;
    // Bounds the pairing of each piece with its question, so neither list is read past its end.
    const std::size_t n = std::min(pieces_.size(), selection_.questions.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Garment& piece = pieces_[i];
        // The comparison is with the original question, so an edit that is undone by hand drops
        // the piece again unless it was confirmed. The current copy is handed back, including
        // edits made after the confirmation.
        if (everything_ || confirmed_.count(piece.id) || piece != selection_.questions[i]) out.push_back(piece);
    }
    return out;
}

std::string ValidationPanel::summary(const Garment& piece) {
    std::string out = styleLabel(piece.formality) + " · " + warmthLabel(piece.warmth);
    // Absent or empty seasons add nothing: formality 1 and warmth 2 then read "Décontracté ·
    // Mi-saison".
    if (piece.preferredSeasons)
        for (model::Season s : *piece.preferredSeasons) out += " · " + std::string(model::label(s));
    return out;
}

void ValidationPanel::toggleCard(const std::string& id) {
    // A tap on the open card closes it and leaves `openings_` alone. A tap on another card moves
    // the focus straight there and counts as an opening.
    if (focus_ == id) {
        focus_.reset();
        return;
    }
    focus_ = id;
    ++openings_;
}

ui::Node ValidationPanel::card(std::size_t position, const std::vector<Garment>& ready, ui::Context& ctx) {
    // A snapshot for drawing this render. The bindings below go back to `pieces_` whenever they
    // are called, so they see later edits.
    const Garment piece = pieces_[position];
    const bool open = focus_ == piece.id;
    // Looked up by id because `ready` leaves pieces out, so its positions do not match those of
    // `pieces_`.
    const bool isReady = std::any_of(ready.begin(), ready.end(), [&](const Garment& g) { return g.id == piece.id; });

    // Edits land in the panel's copy at this position; the list never changes length.
    auto field = [this, position](auto member) {
        using T = std::remove_reference_t<decltype(std::declval<Garment&>().*member)>;
        return ui::Binding<T>([this, position, member] { return pieces_[position].*member; },
                              [this, position, member](T v) { pieces_[position].*member = std::move(v); });
    };
    // Replaces the garment as a whole, for the comment fields. A write must keep the id: focus,
    // confirmation and the card's identity all depend on it.
    ui::Binding<Garment> whole([this, position] { return pieces_[position]; },
                               [this, position](Garment g) { pieces_[position] = std::move(g); });

    ui::Frame fill;
    fill.maxWidth = ui::infinity;
    ui::Frame gap;
    gap.minWidth = 1;
    ui::Node header =
        ui::Button(ui::HStack({
                       garmentTile(piece, true, 52, 66),
                       ui::VStack({ui::Text(piece.name).font(ui::Font::subheadline).fontWeight(ui::Weight::semibold),
                                   ui::Text(summary(piece)).font(ui::Font::caption).foreground(Palette::muted())})
                           .alignment(ui::Alignment::leading)
                           .spacing(5),
                       ui::Spacer().frame(gap),
                       ui::When(isReady, ui::SystemImage("checkmark.circle.fill").foreground(Palette::forest())),
                       ui::SystemImage(open ? "chevron.up" : "chevron.down").font(ui::Font::caption),
                   })
                       .spacing(13)
                       .foreground(Palette::ink())
                       .frame(fill),
                   [this, id = piece.id] { toggleCard(id); })
            .id("review-" + std::string(model::rawValue(piece.category)));

    std::vector<ui::Node> parts{std::move(header)};
    // The editing controls exist only while the card is open; a closed card is just its header.
    if (open) {
        std::vector<ui::Option<model::Category>> categories;
        for (model::Category c : model::categoryCases) categories.push_back({std::string(model::label(c)), c});
        std::vector<ui::Option<std::int64_t>> styles, warmths;
        for (std::int64_t v = 0; v <= 3; ++v) styles.push_back({styleLabel(v), v});
        for (std::int64_t v = 0; v <= 4; ++v) warmths.push_back({warmthLabel(v), v});

        // The first closure builds the child view, the second gives an existing one the current
        // binding. The garment's id as identity ties the child to its piece.
        ui::Node comments = ui::Child<wardrobe::FeedbackFields>(
                                [whole] { return std::make_unique<wardrobe::FeedbackFields>(whole); },
                                [whole](wardrobe::FeedbackFields& f) { f.piece = whole; })
                                .identity(piece.id);
        parts.push_back(ui::Divider());
        parts.push_back(std::move(comments));
        parts.push_back(ui::Picker<model::Category>("Catégorie", field(&Garment::category), std::move(categories)));
        parts.push_back(ui::Picker<std::int64_t>("Style", field(&Garment::formality), std::move(styles)));
        parts.push_back(ui::Picker<std::int64_t>("Chaleur", field(&Garment::warmth), std::move(warmths)));
        parts.push_back(ui::Toggle("Imperméable", field(&Garment::waterproof)));
        parts.push_back(ui::TextField("Marque (facultatif)", field(&Garment::brand))
                            .background(Palette::surface(), ui::Shape{ui::ShapeKind::roundedRectangle, 6})
                            .id("review-brand"));
        // Confirming hands the piece back even when nothing was changed. The brand is trimmed
        // first, so stray spaces around it are not submitted. Nothing in the panel takes an id out
        // of `confirmed_` again, and clearing the focus closes the card without counting as an
        // opening.
        parts.push_back(design::CapsuleAction{false}.button(
            ui::Label("Ces détails sont justes", "checkmark"),
            [this, position] {
                Garment& g = pieces_[position];
                g.brand = platform::text::trimmed(g.brand);
                confirmed_.insert(g.id);
                focus_.reset();
            },
            ctx.env()));
    }
    ui::Frame wide;
    wide.maxWidth = ui::infinity;
    wide.alignment = ui::Alignment::leading;
    // The identity is the garment's id, not its category, because the picker above can change the
    // category while the card is open.
    return ui::VStack(std::move(parts))
        .alignment(ui::Alignment::leading)
        .spacing(12)
        .padding(14)
        .frame(wide)
        .background(Palette::surface(), ui::Shape{ui::ShapeKind::roundedRectangle, 20, true})
        .identity(piece.id);
}

ui::Node ValidationPanel::body(ui::Context& ctx) {
    const auto& env = ctx.env();
    // Computed once per render so that the ticks, count, label and dismissal guard agree with each
    // other.
    const std::vector<Garment> corrections = ready();

    std::vector<ui::Node> cards;
    for (std::size_t i = 0; i < pieces_.size(); ++i) cards.push_back(card(i, corrections, ctx));

    ui::Node content =
        ui::VStack({
            ui::Text("Un détail à préciser ?").font(design::Fonts::book(28)),
            ui::Text("Ouvre une pièce pour me dire quand tu la portes. Tes précisions serviront aux prochaines tenues.")
                .font(ui::Font::subheadline)
                .foreground(Palette::muted()),
            ui::Group(std::move(cards)),
            ui::Toggle("Tout est juste", ui::Binding<bool>::to(everything_))
                .font(ui::Font::subheadline)
                .fontWeight(ui::Weight::medium)
                .id("review-everything"),
            ui::Text("Les pièces confirmées ne seront plus demandées. Une pièce passée pourra revenir dans une semaine.")
                .font(ui::Font::caption)
                .foreground(Palette::muted()),
        })
            .alignment(ui::Alignment::leading)
            .spacing(13)
            .padding(18);

    // The callback calls `ready()` again at the tap instead of capturing `corrections`, so it
    // submits the state of that moment. With no correction it still submits, with an empty list.
    ui::Node accept = design::CapsuleAction{true}
                          .button(corrections.empty() ? "Valider sans préciser" : "Valider la tenue",
                                  [this] {
                                      if (submit_) submit_(ready());
                                  },
                                  env)
                          .id("accept-review");
    // Stays an empty node while nothing is ready. With three pieces, one confirmed and another
    // with a changed warmth, it reads "2 sur 3 confirmées"; with "Tout est juste" on, "3 sur 3
    // confirmées".
    ui::Node count;
    if (!corrections.empty())
        count = ui::Text(fmt::format("{} sur {} confirmées", corrections.size(), pieces_.size()))
                    .font(ui::Font::caption)
                    .foreground(Palette::muted())
                    .id("review-count");
    ui::Frame wide;
    wide.maxWidth = ui::infinity;
    // The scroll area may grow in height as well as width, while the bar is given width only and
    // so sits below it.
    ui::Frame rest = wide;
    rest.maxHeight = ui::infinity;
    rest.alignment = ui::Alignment::top;
    ui::Node bar = ui::VStack({std::move(accept), std::move(count)})
                       .spacing(7)
                       .frame(wide)
                       .padding(ui::EdgeInsets{10, 18, 10, 18})
                       .background(Palette::paper().opacity(0.85));

    // The scroll after an opening. Keyed on the opening count, so closing a card does not stop it.
    ui::TaskStarter scroll;
    auto* rt = env.find<platform::runtime::Runtime>();
    ui::Window* window = &ctx.window();
    // Records the card and invalidates the window. The id is captured by value, so closing the
    // card during the wait does not change which one is recorded; `this` and `window` are raw
    // pointers and must outlive the task.
    auto scrollNow = [this, window, id = focus_] {
        scrolledTo_ = id;
        window->invalidate();
    };
    // Nothing is open, so the task finishes at once.
    if (openings_ == 0 || !focus_) {
        scroll = ui::cancellableTask([](ui::TaskScope scope) { scope.finish(); });
    } else if (rt) {
        scroll = ui::runtimeTask([rt, scrollNow] { return scrollLater(*rt, scrollNow); });
    } else {
        // Without a runtime in the environment there is nothing to wait on, so the card is
        // recorded immediately.
        scroll = ui::cancellableTask([scrollNow](ui::TaskScope scope) {
            scrollNow();
            scope.finish();
        });
    }

    auto dismiss = env.dismiss;
    // Interactive dismissal is blocked as soon as one piece is ready, so that corrections are not
    // lost by a stray gesture; "Annuler" still closes the sheet and drops them.
    return ui::NavigationStack(ui::VStack({ui::ScrollView(std::move(content)).frame(rest), std::move(bar)})
                                   .spacing(0)
                                   .background(Palette::paper())
                                   .task(openings_, std::move(scroll)))
        .navigationTitle("Tenue du jour", true)
        .tint(Palette::forest())
        .toolbar(ui::ToolbarPlacement::cancellation, ui::Button("Annuler", [dismiss] {
                     if (dismiss) dismiss();
                 }))
        .interactiveDismissDisabled(!corrections.empty());
}

}  // namespace brindlery::today
