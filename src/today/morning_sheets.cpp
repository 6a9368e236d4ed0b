// The Today screen's sheets and the two operations that change a day's outcome: wearing or
// planning the shown look, and putting an edited look in its place.

#include <algorithm>
#include <utility>

#include "model/day_keys.hpp"
#include "platform/crypto/random.hpp"
#include "today/mood_editor.hpp"
#include "today/morning.hpp"
#include "today/outfit_editor.hpp"
#include "today/validation_panel.hpp"

namespace brindlery::today {

namespace {

using model::Category;
using model::Forecast;
using model::Garment;
using model::Look;
using model::Occasion;
using model::SavedFit;

namespace rtm = platform::runtime;

// Stands in for the weather search when the caller supplied none: whatever the query, the answer
// is an empty list, so the panel still has something to call.
rtm::Task<std::vector<weather::Place>> findNothing(std::string) { co_return std::vector<weather::Place>{}; }

}  // namespace

// Takes one of two paths: a look worn today that raises questions waits in `review` for its panel,
// and any other look goes to the store at once. `submitReview` finishes the first path.
void Morning::record(const Look& look, const Forecast& forecast) {
    // An unbound offset counts as today, the same as an offset of 0. For another day the questions
    // are ignored and the save receives false for `wornToday`.
    const bool wornToday = !offset || offset.get() == 0;
    auto questions = db().reviewable(look.items, day);
    if (wornToday && !questions.empty()) {
        // Nothing is saved yet: the panel's submit records the outfit with its corrections.
        model::Validation v;
        v.id = platform::crypto::makeUUID();
        v.day = day;
        v.look = look;
        v.occasion = occasion();
        v.weather = forecast;
        v.questions = std::move(questions);
        // Filling `review` is what opens the validation sheet, which is bound to it in
        // `presentations`.
        review = std::move(v);
        changed();
        return;
    }
    // Read before the save so that the ids on either side of it can be compared.
    const auto before = db().last(day);
    const Occasion style = occasion();
    db().save(look, day, style, forecast, wornToday, false);
    const auto after = db().last(day);
    // An unchanged day means the store refused or failed the write: keep the pins and inputs.
    auto idOf = [](const std::optional<SavedFit>& fit) {
        return fit ? std::optional<std::string>(fit->id) : std::nullopt;
    };
    // A first outfit for the day goes from no id to an id, so it counts as a change just as a
    // replacement under a new id does.
    if (idOf(before) != idOf(after)) {
        if (pins) pins.set({});
        lastConditions.reset();
    }
    changed();
}

// Puts the edited pieces in the place of the suggestion on screen and rebuilds its advice from the
// day's forecast and season. The result lives in `suggestions`; no outfit is recorded here.
void Morning::applyDraft(const std::vector<Garment>& items) {
    if (index < 0 || index >= static_cast<int>(suggestions.size())) return;
    // Each warning below goes in front of what is already there, so the last one found is read
    // first. With rain at 60, a low of 3 and no outerwear, the cold warning leads, the rain one
    // follows and this line closes.
    std::vector<std::string> reasons{"Tenue personnalisée. Les autres pièces restent inchangées."};
    auto has = [&](auto rule) { return std::any_of(items.begin(), items.end(), rule); };
    if (const auto forecast = dayForecast()) {
        // Rain of exactly 44 gives no warning. Only waterproof outerwear silences it; waterproof
        // shoes do not count.
        if (forecast->rain > 44 &&
            !has([](const Garment& g) { return g.category == Category::outerwear && g.waterproof; }))
            reasons.insert(reasons.begin(), "Pluie possible, pense au parapluie.");
        // A knit does not satisfy this rule however warm it is: it takes outerwear with a warmth
        // above 2.
        if (forecast->low < 6 &&
            !has([](const Garment& g) { return g.category == Category::outerwear && g.warmth > 2; }))
            reasons.insert(reasons.begin(), "Matin froid, pense à une couche chaude.");
    }
    const model::Season season = model::seasonForDate(day);
    // A garment without a list of excluded seasons passes, and a single excluded piece is enough
    // for the warning.
    if (has([&](const Garment& g) {
            return g.excludedSeasons &&
                   std::find(g.excludedSeasons->begin(), g.excludedSeasons->end(), season) != g.excludedSeasons->end();
        }))
        reasons.insert(reasons.begin(), "Une pièce choisie est d’habitude exclue pour cette saison.");

    // Without a pin binding both sets end up empty and therefore equal, so `pins.set` below is not
    // reached on an unbound value.
    const std::set<std::string> current = pins ? pins.get() : std::set<std::string>{};
    std::set<std::string> kept;
    // Pins of pieces the edit took out are dropped, and pieces it brought in do not become pinned.
    for (const auto& g : items)
        if (current.count(g.id)) kept.insert(g.id);
    if (kept != current) {
        // Marking the new inputs as computed first keeps the edited look on screen instead of
        // starting a new run.
        Conditions snapshot = conditions();
        // The binding still holds the old pins at this point, so the new set is written into the
        // snapshot by hand.
        snapshot.pins = kept;
        lastConditions = std::move(snapshot);
        pins.set(kept);
    }

    Look& shown = suggestions[static_cast<std::size_t>(index)];
    Look edited;
    edited.items = items;
    edited.reasons = std::move(reasons);
    // The score is carried over from the replaced look, not computed again for the new pieces.
    edited.score = shown.score;
    shown = std::move(edited);
    changed();
}

void Morning::submitWish(const std::string& text) {
    newRequest = day;
    ++generation;
    const std::string key = dayKey();
    // Read before the change, because `storeWish` receives the earlier wish together with the new
    // text.
    const engine::StyleWish previous = wish();
    db().change([&](model::LibraryData& d) { storeWish(d, key, text, previous); });
    changed();
}

// `validation` refers to the copy held by the panel's callback, not to `review`, so resetting
// `review` below does not pull it away.
void Morning::submitReview(const model::Validation& validation, const std::vector<Garment>& corrections) {
    db().confirm(validation, corrections);
    // The panel closes whatever the store did: a failure is the store's alert.
    if (pins) pins.set({});
    lastConditions.reset();
    review.reset();
    changed();
}

// A request without an entry edits a suggestion, and `style` plays no part there. One with an
// entry revises that recorded outfit, style included. The editor follows the same split and offers
// its style menu only in the second case.
void Morning::saveEdit(const EditRequest& request, const std::vector<Garment>& items, Occasion style) {
    if (!request.entry) {
        applyDraft(items);
        return;
    }
    db().revise(*request.entry, items, style, false);
    if (pins) pins.set({});
    changed();
}

void Morning::togglePin(const Garment& garment) {
    if (!pins) return;
    auto set = pins.get();
    // `erase` returns 0 when the id was absent, and only then is it inserted, so one call flips
    // the pin either way.
    if (!set.erase(garment.id)) set.insert(garment.id);
    pins.set(std::move(set));
    changed();
}

// The request carries the tapped garment as its focus, so the editor opens on that piece's
// replacement, and the shown record, if there is one, so that saving revises it. Without a chosen
// look there is nothing to edit.
void Morning::replacePiece(const Garment& garment) {
    const auto look = chosen();
    if (!look) return;
    // Opened only once the garment sheet has gone (see its dismissal below).
    pendingSwap = EditRequest{platform::crypto::makeUUID(), look->items, garment.id, occasion(), shownRecord()};
}

// Ties each sheet to one member through a binding: setting the member asks for the sheet. The
// closures hold `this`, so this object must outlive the returned node and stay at the same
// address.
ui::Node Morning::presentations(ui::Node body) {
    ui::Node n = std::move(body);

    n.fullScreenCover(ui::Binding<bool>::to(showMirror), [this] {
        if (!sheets.fittingRoom) return ui::Node{};
        return sheets.fittingRoom(suggestions, ui::Binding<int>::to(index), occasion(), day, dayForecast());
    });

    n.sheet(ui::Binding<bool>::to(showWeather), [this] {
        // The key is fixed when the sheet's content is built, so a manual forecast is written to
        // that day even if the screen has since moved to another. An empty value removes the day's
        // entry.
        const std::string key = dayKey();
        ui::Binding<std::optional<Forecast>> manualBinding(
            [this] { return manual(); },
            [this, key](std::optional<Forecast> value) {
                db().change([&](model::LibraryData& d) {
                    if (value) d.manual[key] = *value;
                    else d.manual.erase(key);
                });
                changed();
            });
        weather::WeatherPanel::Search search = sheets.weatherSearch ? sheets.weatherSearch : findNothing;
        return ui::Child<weather::WeatherPanel>([this, search, manualBinding] {
            return std::make_unique<weather::WeatherPanel>(meteo(), rt_, search, day, manualBinding);
        });
    });

    n.sheet(ui::Binding<bool>::to(showRoutine), [this] { return sheets.routine ? sheets.routine() : ui::Node{}; });

    n.sheet(ui::Binding<bool>::to(showMood), [this] {
        const std::string initial = wish().raw;
        return ui::Child<MoodEditor>([this, initial] {
            return std::make_unique<MoodEditor>(day, initial, [this](const std::string& t) { submitWish(t); });
        });
    });

    n.sheet(ui::Binding<std::optional<SavedFit>>::to(shareFit), [this](const SavedFit& fit) {
        return sheets.circleShare ? sheets.circleShare(fit) : ui::Node{};
    });

    n.sheet(ui::Binding<bool>::to(expanded), [this] {
        const auto look = chosen();
        const auto forecast = dayForecast();
        return look && forecast ? details(*look, *forecast) : ui::Node{};
    });

    n.sheet(ui::Binding<bool>::to(showAssistant), [this] {
        const auto forecast = dayForecast();
        if (!forecast || !sheets.companion) return ui::Node{};
        return sheets.companion(suggestions, occasion(), *forecast, context(*forecast), [this](int i) {
            // The index comes from outside, so it is checked against the current list: with three
            // suggestions, 3 or -1 changes nothing.
            if (i >= 0 && i < static_cast<int>(suggestions.size())) {
                index = i;
                changed();
            }
        });
    });

    n.sheet(ui::Binding<std::optional<model::Validation>>::to(review), [this](const model::Validation& v) {
        return ui::Child<ValidationPanel>([this, v] {
            return std::make_unique<ValidationPanel>(
                v, [this, v](const std::vector<Garment>& corrections) { submitReview(v, corrections); });
        });
    });

    n.sheet(ui::Binding<std::optional<EditRequest>>::to(editor), [this](const EditRequest& request) {
        // Whether the request has an entry decides the editor's history mode, and the same request
        // comes back to `saveEdit`, so both ends agree on what is being edited.
        return ui::Child<OutfitEditor>([this, request] {
            return std::make_unique<OutfitEditor>(
                request.items, db().data().garments, request.entry.has_value(), request.occasion, request.focus,
                [this, request](const std::vector<Garment>& items, Occasion style) { saveEdit(request, items, style); });
        });
    });

    n.sheet(
        ui::Binding<std::optional<Garment>>::to(active),
        [this](const Garment& garment) {
            if (!sheets.detail) return ui::Node{};
            const bool pinned = pins && pins.get().count(garment.id) != 0;
            return sheets.detail(
                garment.id, pinned, [this](const Garment& g) { replacePiece(g); },
                [this](const Garment& g) { togglePin(g); });
        },
        [this] {
            // The editor opens only once the garment sheet has gone.
            if (pendingSwap) {
                auto request = std::move(*pendingSwap);
                // Moving out of an optional leaves it engaged, so without this reset the next
                // dismissal would open the editor again.
                pendingSwap.reset();
                editor = std::move(request);
                changed();
            }
        });

    n.confirmationDialog("Une tenue existe déjà pour cette date.", ui::Binding<bool>::to(confirming),
                         {ui::AlertButton{"Choisir cette tenue à la place", ui::ButtonRole::normal,
                                          [this] {
                                              // Look and forecast are read when the button is
                                              // tapped, not when the dialog is built, so what is
                                              // recorded is the current choice.
                                              const auto look = chosen();
                                              const auto forecast = dayForecast();
                                              if (look && forecast) record(*look, *forecast);
                                          }},
                          ui::AlertButton{"Annuler", ui::ButtonRole::cancel, {}}},
                         "La nouvelle sélection sera utilisée dans le carnet et pour la rotation.");
    return n;
}

}  // namespace brindlery::today
