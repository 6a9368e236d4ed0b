// The controls around the shown look: the look options menu, moving between proposals, the action
// row with the wear button, and the explanation panel.

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "design/controls.hpp"
#include "design/palette.hpp"
#include "engine/accords.hpp"
#include "platform/crypto/random.hpp"
#include "today/morning.hpp"

namespace brindlery::today {

namespace {

using design::Palette;
using model::Forecast;
using model::Garment;
using model::Look;

// Both overloads reduce an outfit to its set of garment identifiers, so a saved record and a
// proposed look can be compared directly, whatever their order.
std::set<std::string> pieceSet(const std::vector<std::string>& ids) { return {ids.begin(), ids.end()}; }

std::set<std::string> pieceSet(const std::vector<Garment>& items) {
    std::set<std::string> ids;
    for (const auto& g : items) ids.insert(g.id);
    return ids;
}

}  // namespace

// Returns the same five entries in every state; the ones that do not apply are wrapped in a false
// When. The flags are computed first, and `shown` guards each dereference of the look.
std::vector<ui::Node> Morning::lookItems() {
    const auto look = chosen();
    const bool shown = look && dayForecast();
    const bool favourite = shown && isFavourite(*look);
    // Present only if the shown look is the day's saved outfit, so sharing is not offered for a
    // mere proposal.
    const auto record = shown ? shownRecord() : std::nullopt;
    const int days = offset ? offset.get() : 0;
    // Tomorrow's saved outfit may be shared worn or not, today's once worn, later days' never.
    const bool shareable = record && (days == 1 || (days == 0 && record->worn));

    std::vector<ui::Node> items;
    items.push_back(ui::When(shown, ui::Button(ui::Label("Pourquoi cette tenue ?", "lightbulb"), [this] {
                                        expanded = true;
                                    }).id("look-explanation")));
    items.push_back(ui::When(shown, ui::Button(ui::Label("Essayer sur ma photo", "person.crop.square"), [this] {
                                        showMirror = true;
                                    }).id("open-mirror")));
    items.push_back(ui::When(shown, ui::Button(ui::Label(favourite ? "Dans le carnet" : "Garder dans le carnet",
                                                         favourite ? "bookmark.fill" : "bookmark"),
                                               [this] {
                                                   // The look is read again at the tap, so what is kept
                                                   // is the one on screen then, not the one from when
                                                   // the menu was built.
                                                   if (auto l = chosen()) keepFavourite(*l);
                                               })
                                        .disabled(favourite)));
    // The record is captured by value: what gets shared is the outfit that passed the test above,
    // even if the store changes before the tap.
    items.push_back(ui::When(shareable, ui::Button(ui::Label("Partager avec mes amis", "person.2"), [this, record] {
                                            shareFit = record;
                                        }).id("share-my-look")));
    items.push_back(ui::When(shown, ui::Divider()));
    return items;
}

// Needs a look but no forecast, unlike the items of lookItems().
ui::Node Morning::advisorItem() {
    return ui::When(chosen().has_value(),
                    ui::Button(ui::Label("Comparer avec mon styliste", "bubble.left.and.text.bubble.right"), [this] {
                        showAssistant = true;
                    }).id("open-advisor"));
}

// The sets must be equal, not merely overlap: a favourite of a, b, c does not make a look of a and
// b a favourite.
bool Morning::isFavourite(const Look& look) const {
    const auto ids = pieceSet(look.items);
    const auto& saved = db().data().saved;
    return std::any_of(saved.begin(), saved.end(), [&](const model::SavedFit& f) { return pieceSet(f.pieces) == ids; });
}

// A favourite is stored together with its weather, so without a forecast nothing is saved.
void Morning::keepFavourite(const Look& look) {
    const auto forecast = dayForecast();
    if (!forecast) return;
    // The store keeps one favourite per set of pieces.
    db().save(look, day, occasion(), *forecast, false, true);
    changed();
}

void Morning::next(int step) {
    const auto count = static_cast<long>(suggestions.size());
    // Besides having nowhere to go, an empty list would make the remainder below divide by zero.
    if (count < 2) return;
    // Non-negative even when `index` came back out of range from the fitting room.
    const long moved = (static_cast<long>(index) + step) % count;
    // The C++ remainder takes the sign of the dividend. With three looks, index 0 and step -1 give
    // -1, which becomes 2; index 2 and step 1 give 0; a stray index of 7 with step 1 gives 2.
    index = static_cast<int>(moved < 0 ? moved + count : moved);
    changed();
}

void Morning::swipe(double width, double height) {
    // The drag must be clearly sideways, more than 1.3 times as wide as it is high. At 100 wide, a
    // height of 50 passes (65 < 100) and a height of 80 does not (104). A drag of zero length is
    // ignored as well.
    if (!(1.3 * std::fabs(height) < std::fabs(width))) return;
    // Dragging to the left moves forward, to the right back.
    next(width < 0 ? 1 : -1);
}

ui::Node Morning::quickAction(const std::string& title, const std::string& icon) {
    ui::Frame iconFrame;
    // Symbols differ in height; a fixed one keeps the titles of neighbouring buttons on the same
    // line.
    iconFrame.height = 22;
    ui::Frame fill;
    fill.maxWidth = ui::infinity;
    fill.minHeight = 50;
    return ui::VStack({ui::SystemImage(icon).font(ui::Font::body).fontWeight(ui::Weight::medium).frame(iconFrame),
                       ui::Text(title)
                           .font(ui::Font::footnote)
                           .fontWeight(ui::Weight::medium)
                           .lineLimit(2)
                           .minimumScaleFactor(0.85)})
        .spacing(5)
        .frame(fill);
}

// Draws the row of small buttons and the main button under the look. The main button depends on
// whether the look is complete and whether the day already holds it.
ui::Node Morning::actionRow(const Look& look, const Forecast& forecast) {
    const auto saved = db().last(day);
    const int days = offset ? offset.get() : 0;
    // Without a saved outfit the left side is an empty set, which no look with pieces can equal.
    const bool same = pieceSet(saved ? saved->pieces : std::vector<std::string>{}) == pieceSet(look.items);
    // For a later day, saving the outfit is enough to count as done. Today it must also be marked
    // as worn, so an outfit planned yesterday for today still offers "Je la porte".
    const bool done = same && (days >= 1 || (saved && saved->worn));
    // The value changes only when another saved outfit is done. Redrawing, or browsing away and
    // back, leaves it as it was, so the success haptic tied to it below is not repeated.
    if (done && saved && !saved->id.empty()) celebrated_ = saved->id;

    const std::string wishText = wish().raw;
    ui::Node quick =
        ui::HStack({
                       ui::Button(quickAction("Envies", wishText.empty() ? "text.bubble" : "text.bubble.fill"),
                                  [this] { showMood = true; })
                           .foreground(wishText.empty() ? Palette::ink() : Palette::ulvarBlue())
                           .accessibilityValue(wishText)
                           .id("open-mood"),
                       ui::Button(quickAction(shownRecord() ? "Corriger" : "Modifier", "pencil"),
                                  [this, look] {
                                      // The pieces are those of the look drawn with this button,
                                      // while the occasion and the record are read at the tap. The
                                      // record is filled only when the look is the saved one,
                                      // which is also what decides between "Corriger" and
                                      // "Modifier".
                                      editor = EditRequest{platform::crypto::makeUUID(), look.items, std::nullopt,
                                                           occasion(), shownRecord()};
                                      changed();
                                  })
                           .id("edit-suggestion"),
                       ui::When(suggestions.size() >= 2,
                                ui::Button(quickAction("Autre idée", "arrow.triangle.2.circlepath"), [this] { next(1); })
                                    .id("vary")),
                   })
            .spacing(4)
            .foreground(Palette::ink());

    ui::Environment env;
    env.reduceMotion = reduce_;
    ui::Node main;
    // A look that lacks a category cannot be worn or planned from here: the main button leads to
    // the wardrobe instead, and the missing categories are read out as its value.
    if (!look.missing.empty()) {
        std::string missing;
        for (model::Category c : look.missing) {
            if (!missing.empty()) missing += ", ";
            missing += model::label(c);
        }
        main = design::CapsuleAction{true}
                   .button(ui::Label("Compléter la tenue", "plus"), [this] { if (startDressing) startDressing(); }, env)
                   .accessibilityValue(missing)
                   .id("complete-dressing");
    } else {
        ui::Node label = done ? ui::Label(days == 0 ? "Portée" : "Planifiée", "checkmark")
                              : ui::Text(days == 0 ? "Je la porte" : "Planifier");
        main = design::CapsuleAction{true}
                   .button(std::move(label),
                           [this, look, forecast] {
                               // Looked up again at the tap, because the store may have changed
                               // since this row was drawn.
                               const auto entry = db().last(day);
                               // Another outfit already holds the day: the user confirms the swap.
                               if (!entry || pieceSet(entry->pieces) == pieceSet(look.items)) record(look, forecast);
                               else confirming = true;
                               changed();
                           },
                           env)
                   .disabled(done)
                   .id("choose");
    }
    return ui::VStack({std::move(quick), std::move(main)})
        .spacing(9)
        .sensoryFeedback(ui::Haptic::success, celebrated_);
}

// Works the explanation out again on each call, then lists it from the general to the particular:
// headline, wish, agenda, warnings, reasons and a tip.
ui::Node Morning::details(const Look& look, const Forecast& forecast) {
    const engine::StyleExplanation why = explain(look, forecast);
    const bool byHand = manual().has_value();
    const std::string wishText = wish().raw;

    std::vector<ui::Node> parts;
    parts.push_back(ui::Text(why.headline).font(ui::Font::title2.weighted(ui::Weight::bold)));
    if (!wishText.empty()) parts.push_back(ui::Label(wishText, "text.bubble"));
    // Shown whenever the agenda suggests something for the day, whatever occasion is in force.
    if (const auto agenda = planning_.suggestion(day))
        parts.push_back(ui::Label("Agenda · " + std::string(model::label(*agenda)), "calendar"));
    // As in weather(), a message from the service is left out when the conditions were entered by
    // hand.
    if (!byHand && meteo().message())
        parts.push_back(ui::Label(*meteo().message(), "clock").foreground(Palette::copper()));
    for (const auto& caution : why.cautions)
        parts.push_back(ui::Label(caution, "exclamationmark.circle").foreground(Palette::copper()));
    for (const auto& reason : why.reasons) parts.push_back(ui::Text(reason));
    // The tip is looked up for the shown pieces and the current occasion. The divider is added
    // with it, so no line is left hanging when there is none.
    if (const auto tip = engine::Accords::current().suggestion(look.items, occasion())) {
        parts.push_back(ui::Divider());
        parts.push_back(ui::Label(tip->tip, "sparkle").id("style-tip"));
    }
    // Conditions entered by hand do not come from the forecast service, so its credit is left out.
    if (!byHand)
        parts.push_back(ui::Link("Prévisions et ressenti · Open-Meteo", std::string(weather::WeatherPanel::forecastHome))
                            .font(ui::Font::caption));

    ui::Frame fill;
    fill.maxWidth = ui::infinity;
    fill.alignment = ui::Alignment::leading;
    return ui::NavigationStack(ui::ScrollView(ui::VStack(std::move(parts))
                                                  .alignment(ui::Alignment::leading)
                                                  .spacing(15)
                                                  .frame(fill)
                                                  .font(ui::Font::subheadline)
                                                  .padding(21)))
        .navigationTitle("Pourquoi cette tenue ?", true)
        .toolbar(ui::ToolbarPlacement::confirmation, ui::Button("Fermer", [this] {
                                                         // Closes the panel from inside; body() clears the
                                                         // same flag when the shown look changes.
                                                         expanded = false;
                                                         changed();
                                                     }).id("close-explanation"));
}

}  // namespace brindlery::today
