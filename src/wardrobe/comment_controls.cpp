/*
 * Draws the comment block of a garment and turns the edits made in it into a new garment for the
 * caller. A keystroke goes through the text binding to FeedbackDraft::update, which reads the
 * comment against the garment as first seen and keeps the fields changed by hand; the result is
 * then set on piece. The season chips write to the same binding without telling the draft, and the
 * next update finds their change by comparing the garment with what the comment last produced. The
 * texts shown are worked out again from the current garment whenever body runs.
 */
#include "wardrobe/comment_controls.hpp"

#include <memory>
#include <vector>

#include "design/palette.hpp"
#include "platform/text/text.hpp"
#include "wardrobe/feedback.hpp"

namespace brindlery::wardrobe {

namespace {

using model::Garment;
using model::Season;
using design::Palette;

std::string warmthLabel(std::int64_t w) {
    switch (w) {
        case 0: return "Très léger";
        case 1: return "Léger";
        case 2: return "Mi-saison";
        case 3: return "Chaud";
        case 4: return "Très chaud";
        default: return "À préciser";
    }
}

std::string formalityLabel(std::int64_t f) {
    switch (f) {
        case 0: return "Sport";
        case 1: return "Décontracté";
        case 2: return "Soigné";
        case 3: return "Habillé";
        default: return "À préciser";
    }
}

std::string waterproofLabel(bool w) { return w ? "Imperméable" : "Non imperméable"; }

// The current label alone when nothing changed, else "before → now".
std::string transition(const std::string& before, const std::string& now) {
    // The labels are compared, not the values, so two different numbers that both read "À
    // préciser", such as 7 and 9, show no arrow.
    return before == now ? now : before + " → " + now;
}

// Lets callers treat an absent list as an empty one. The result refers into the optional passed
// in, or to the shared static when it is absent, so it must not be used once that optional has
// been reassigned.
const std::vector<Season>& listOf(const std::optional<std::vector<Season>>& list) {
    static const std::vector<Season> none;
    return list ? *list : none;
}

}  // namespace

// With a saved comment, last is what that comment yields, not the garment itself, so settings that
// already departed from it count as changed by hand at the first edit. For a garment saved with
// "chaud" but warmth 1, last.warmth is 3 and the first update keeps the 1.
FeedbackDraft::FeedbackDraft(const Garment& garment)
    : original(garment),
      last(garment.feedback ? Feedback::applying(*garment.feedback, garment) : garment) {}

// Suppose the original has warmth 2 and no comment. Typing "chaud" gives 3, and deleting it gives
// 2 again. If the warmth is set to 1 by hand after "chaud", the next edit finds 3 in last against
// 1 in current, adds warmth to manual, and the 1 stays whatever is typed later.
Garment FeedbackDraft::update(const std::string& text, const Garment& current) {
    // Always read against the garment as it appeared, so that deleting a phrase gives back the
    // value it had then.
    const Garment applied =
        text == original.feedback.value_or(std::string{}) ? original : Feedback::applying(text, original);

    // These comparisons must run before last is overwritten below. A value changed and put back
    // between two edits of the comment shows no difference, so the comment goes on steering it.
    if (last.category != current.category) manual.insert(SteeredField::category);
    if (last.warmth != current.warmth) manual.insert(SteeredField::warmth);
    if (last.formality != current.formality) manual.insert(SteeredField::formality);
    if (last.waterproof != current.waterproof) manual.insert(SteeredField::waterproof);
    // The two season lists are handed over together.
    if (last.preferredSeasons != current.preferredSeasons || last.excludedSeasons != current.excludedSeasons) {
        // A chip tap can alter both lists. If one list stayed steered, the comment could put a
        // season back there that the user has just moved to the other.
        manual.insert(SteeredField::preferredSeasons);
        manual.insert(SteeredField::excludedSeasons);
    }

    // Starting from current keeps edits to settings the comment does not steer.
    Garment result = current;
    auto steered = [&](SteeredField f) { return manual.count(f) == 0; };
    if (steered(SteeredField::category)) result.category = applied.category;
    if (steered(SteeredField::warmth)) result.warmth = applied.warmth;
    if (steered(SteeredField::formality)) result.formality = applied.formality;
    if (steered(SteeredField::waterproof)) result.waterproof = applied.waterproof;
    if (steered(SteeredField::preferredSeasons)) result.preferredSeasons = applied.preferredSeasons;
    if (steered(SteeredField::excludedSeasons)) result.excludedSeasons = applied.excludedSeasons;
    // An empty comment is stored as absent, which the text binding in body reads back as an empty
    // string.
    if (text.empty()) result.feedback.reset();
    else result.feedback = text;

    // Holds the comment's own reading, not result. The two can differ in fields already in manual,
    // where a repeated difference merely inserts the same entry again.
    last = applied;
    return result;
}

// Category appears only when it changed, the other three settings in every case. Going from warmth
// 2 to 3 with formality 1 and no waterproofing gives "Mi-saison → Chaud · Décontracté · Non
// imperméable".
std::string settingsPreview(const Garment& original, const Garment& current) {
    std::vector<std::string> parts;
    if (original.category != current.category)
        parts.push_back(std::string(model::label(original.category)) + " → " + std::string(model::label(current.category)));
    parts.push_back(transition(warmthLabel(original.warmth), warmthLabel(current.warmth)));
    parts.push_back(transition(formalityLabel(original.formality), formalityLabel(current.formality)));
    parts.push_back(transition(waterproofLabel(original.waterproof), waterproofLabel(current.waterproof)));
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += " · ";
        out += p;
    }
    return out;
}

std::string exclusionTitle(const Garment& garment) {
    const auto& excluded = listOf(garment.excludedSeasons);
    if (excluded.empty()) return "Exclure certaines saisons";
    std::string names;
    for (Season s : excluded) {
        if (!names.empty()) names += ", ";
        names += platform::text::lowercased(model::label(s), platform::text::frenchSwitzerland);
    }
    return "Saisons exclues · " + names;
}

// With spring and winter preferred and summer excluded, tapping winter in the excluded row leaves
// spring preferred and makes summer and winter excluded. Both new lists are built completely
// before either optional is assigned, because listOf returns references into them.
void toggleSeason(Garment& garment, Season season, bool excluding) {
    auto& row = excluding ? garment.excludedSeasons : garment.preferredSeasons;
    auto& other = excluding ? garment.preferredSeasons : garment.excludedSeasons;
    // The two iterators come from separate listOf calls, yet belong to the same vector even for an
    // absent list, since the fallback is a static.
    std::set<Season> chosen(listOf(row).begin(), listOf(row).end());
    // erase returns how many elements it removed, so zero means the season was not in this row and
    // has to be added.
    if (!chosen.erase(season)) chosen.insert(season);
    // No season is ever both preferred and excluded.
    std::vector<Season> rest;
    for (Season s : listOf(other))
        if (!chosen.count(s)) rest.push_back(s);
    std::vector<Season> ordered;
    for (Season s : model::seasonCases)
        if (chosen.count(s)) ordered.push_back(s);
    // An emptied list becomes absent, as in Feedback::applying. FeedbackDraft::update compares the
    // optionals, and an empty vector would differ from an absent one.
    row = ordered.empty() ? std::nullopt : std::optional(ordered);
    other = rest.empty() ? std::nullopt : std::optional(rest);
}

// The parameter has been moved from by the time draft_ is initialised, hence this->piece. It also
// relies on piece being declared before draft_ in the class, as members are initialised in that
// order.
CommentControls::CommentControls(ui::Binding<Garment> piece) : piece(std::move(piece)), draft_(this->piece.get()) {}

ui::Node CommentControls::seasons(const Garment& garment, bool excluding) {
    const auto& list = listOf(excluding ? garment.excludedSeasons : garment.preferredSeasons);
    std::vector<ui::Node> chips;
    for (Season s : model::seasonCases) {
        const bool selected = std::find(list.begin(), list.end(), s) != list.end();
        const ui::Color text = !selected ? Palette::forest() : excluding ? Palette::onCopper() : Palette::onForest();
        const ui::Color fill = !selected ? Palette::flax() : excluding ? Palette::copper() : Palette::forest();
        ui::Frame frame;
        frame.maxWidth = ui::infinity;
        frame.minHeight = 36;
        chips.push_back(
            ui::Button(ui::Text(std::string(model::label(s)))
                           .font(ui::Font::caption)
                           .fontWeight(selected ? ui::Weight::bold : ui::Weight::medium)
                           .foreground(text)
                           .lineLimit(1)
                           .minimumScaleFactor(0.8),
                       [this, s, excluding] {
                           // The garment is read at the moment of the tap, not taken from the one
                           // the row was drawn with, so edits made in between are kept.
                           Garment g = piece.get();
                           toggleSeason(g, s, excluding);
                           piece.set(std::move(g));
                       })
                .frame(frame)
                .background(fill, ui::Shape{ui::ShapeKind::capsule})
                .accessibilityLabel((excluding ? "Exclure " : "Préférer ") + std::string(model::label(s)))
                .trait(ui::Trait::selected, selected)
                .id("piece." + std::string(excluding ? "exclude." : "prefer.") + std::string(model::rawValue(s))));
    }
    return ui::HStack(std::move(chips)).spacing(5);
}

ui::Node CommentControls::body(ui::Context&) {
    const Garment garment = piece.get();
    // The setter passes the garment as it is now, because update needs it to find changes made by
    // hand. Each call also moves the draft forward.
    ui::Binding<std::string> comment(
        [this] { return piece.get().feedback.value_or(std::string{}); },
        [this](std::string text) { piece.set(draft_.update(text, piece.get())); });

    const bool commented = garment.feedback && !garment.feedback->empty();
    const std::string preview = commented ? settingsPreview(draft_.original, garment) : std::string{};

    ui::Node preferredTitle = ui::Text("Saisons préférées").font(ui::Font::subheadline).fontWeight(ui::Weight::medium);
    preferredTitle.padding(ui::EdgeInsets{8, 0, 0, 0});

    return ui::VStack({
               ui::Text("Mes commentaires").font(ui::Font::headline),
               ui::TextField("Ex. Très chaud, pour le bureau en hiver", comment, ui::Axis::vertical)
                   .lines(2, 5)
                   .padding(11)
                   .background(Palette::flax().opacity(0.6), ui::Shape{ui::ShapeKind::roundedRectangle, 12, true})
                   .accessibilityLabel("Mes commentaires")
                   .id("piece.feedback"),
               ui::When(commented, ui::Label(preview, "slider.horizontal.3")
                                       .font(ui::Font::footnote)
                                       .foreground(Palette::forest())
                                       .accessibilityLabel("Aperçu des réglages. " + preview)),
               ui::DisclosureGroup("Saisons", ui::Binding<bool>::to(seasonsOpen_),
                                   {std::move(preferredTitle), seasons(garment, false),
                                    ui::Text(exclusionTitle(garment))
                                        .font(ui::Font::footnote)
                                        .fontWeight(ui::Weight::medium)
                                        .foreground(Palette::copper()),
                                    seasons(garment, true)})
                   .font(ui::Font::subheadline),
           })
        .alignment(ui::Alignment::leading)
        .spacing(11)
        .tint(Palette::forest());
}

// The first lambda builds controls with a fresh draft, while the second gives existing controls a
// new binding and leaves their draft_ alone. Without a new identity, another garment would thus be
// compared with the original of the previous one.
ui::Node FeedbackFields::body(ui::Context&) {
    return ui::Child<CommentControls>([piece = piece] { return std::make_unique<CommentControls>(piece); },
                                      [piece = piece](CommentControls& controls) { controls.piece = piece; });
}

}  // namespace brindlery::wardrobe
