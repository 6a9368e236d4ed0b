/*
 * Builds the screen for one day's outfit proposals and runs the coroutine that fills them. body()
 * binds the stores, takes a Conditions snapshot and keys a task on it, so a change of day,
 * weather, pins or wish leads to a new propose() run. propose() gives the engine its own copy of
 * the values on a background lane, then writes the suggestions, index and busy flag, which body()
 * turns into a look, a loading view or an explanation of what is lacking. The derived-value
 * methods read the stores bound by body(), so db() and meteo() throw until the first render.
 */
#include "today/morning.hpp"

#include <algorithm>
#include <utility>

#include "design/controls.hpp"
#include "design/fonts.hpp"
#include "design/palette.hpp"
#include "engine/accords.hpp"
#include "engine/stylist.hpp"
#include "model/day_keys.hpp"
#include "platform/text/text.hpp"
#include "today/morning_outfit.hpp"
#include "ui/window.hpp"
#include "weather/forecast_display.hpp"

namespace brindlery::today {

namespace {

namespace rtm = platform::runtime;
using design::Palette;
using model::Forecast;
using model::Garment;
using model::Look;
using model::Occasion;
using model::SavedFit;

// A set, so that two outfits compare equal whatever the order of their pieces; shownRecord()
// relies on this.
std::set<std::string> idsOf(const std::vector<Garment>& items) {
    std::set<std::string> ids;
    for (const auto& g : items) ids.insert(g.id);
    return ids;
}

// The outfit engine's call for one snapshot, on its own copy of the values.
std::function<std::vector<Look>()> engineJob(const Conditions& current) {
    // The capture is by value because the job runs on another lane while the main queue may change
    // the wardrobe. The job dereferences the forecast without a test, so the caller must have
    // checked that there is one, as propose() does.
    return [c = current] {
        return engine::Stylist::looks(c.available, *c.forecast, c.occasion, c.date, c.recent, c.pins,
                                      Morning::proposalLimit, engine::Accords::current(), c.wish);
    };
}

// An axis switched off keeps the default limits of ui::Frame instead of stretching.
ui::Frame filling(bool width = true, bool height = true) {
    ui::Frame f;
    if (width) f.maxWidth = ui::infinity;
    if (height) f.maxHeight = ui::infinity;
    return f;
}

}  // namespace

// Both services are kept as references, so they must outlive the screen.
Morning::Morning(rtm::Runtime& rt, planning::PlanningService& planning) : rt_(rt), planning_(planning) {}

// Destroying the members drops life_, which expires the weak pointers held by running proposals.
// That is how propose() learns after an await that `this` is gone.
Morning::~Morning() = default;

// Asks for a redraw. Before the first body() there is no window yet, and the call does nothing.
void Morning::changed() {
    if (window_) window_->invalidate();
}

// ---- derived values ----------------------------------------------------------------------------

model::Dressing& Morning::db() const {
    // body() sets the pointer. Reading a derived value before the first render raises this error
    // instead of dereferencing null.
    if (!db_) throw ui::UiFailure(ui::UiError::missingStore, " (Dressing)");
    return *db_;
}

weather::WeatherService& Morning::meteo() const {
    if (!meteo_) throw ui::UiFailure(ui::UiError::missingStore, " (WeatherService)");
    return *meteo_;
}

// The key under which the day's wish, manual weather and chosen occasion are looked up in the
// library data.
std::string Morning::dayKey() const { return model::dayKey(day); }

engine::StyleWish Morning::wish() const {
    // The map itself is optional. A library without one and a day without an entry end in the same
    // fallback, so callers have no missing case to handle.
    const auto& moods = db().data().moods;
    if (moods) {
        if (auto it = moods->find(dayKey()); it != moods->end()) return engine::StyleWish(it->second);
    }
    return engine::StyleWish("");
}

std::optional<Forecast> Morning::manual() const {
    const auto& entries = db().data().manual;
    if (auto it = entries.find(dayKey()); it != entries.end()) return it->second;
    return std::nullopt;
}

// An empty result is a normal state: body() then shows the placeholder, and propose() stops before
// calling the engine.
std::optional<Forecast> Morning::dayForecast() const {
    if (auto m = manual()) return m;
    return meteo().forecast(day);
}

Occasion Morning::occasion() const { return planning_.occasion(day, db()); }

// Serves both as the task key in body() and as the value compared with lastConditions in
// propose(). It therefore carries more than engineJob() passes on: the saved outfit and the
// generation counter are not given to the engine.
Conditions Morning::conditions() const {
    Conditions c;
    c.date = day;
    c.forecast = dayForecast();
    c.occasion = occasion();
    c.available = db().data().garments;
    c.recent = db().recent(day);
    if (pins) c.pins = pins.get();
    if (auto saved = db().last(day)) {
        c.savedID = saved->id;
        c.savedPieces = saved->pieces;
    }
    c.wish = wish();
    c.generation = generation;
    return c;
}

// Returns a copy, or nothing when the index points outside the list. With three suggestions, index
// 2 gives the last one, while 3 and -1 give nothing; with an empty list every index does. Testing
// for a negative value first matters because the cast to size_t would turn it into a huge one.
std::optional<Look> Morning::chosen() const {
    if (index < 0 || index >= static_cast<int>(suggestions.size())) return std::nullopt;
    return suggestions[static_cast<std::size_t>(index)];
}

// The day's saved outfit, but only while it is the one on screen: same occasion and exactly the
// same pieces. A record of a, b, c matches a look listing c, a, b, but not one made of a and b
// alone.
std::optional<SavedFit> Morning::shownRecord() const {
    auto look = chosen();
    if (!look) return std::nullopt;
    auto saved = db().last(day);
    if (!saved || saved->occasion != occasion()) return std::nullopt;
    if (std::set<std::string>(saved->pieces.begin(), saved->pieces.end()) != idsOf(look->items)) return std::nullopt;
    return saved;
}

// Reads the occasion, recent outfits, pins and wish as they are now, not from the snapshot that
// produced the look.
engine::StyleExplanation Morning::explain(const Look& look, const Forecast& forecast) const {
    return engine::Stylist::explain(look, forecast, occasion(), day, db().recent(day),
                                    pins ? pins.get() : std::set<std::string>{}, wish());
}

std::map<std::string, std::string> Morning::context(const Forecast& forecast) const {
    std::map<std::string, std::string> out;
    int kept = 0;
    for (const auto& look : suggestions) {
        // Incomplete looks are skipped before the counter moves, so they do not use up one of the
        // three places.
        if (!look.missing.empty()) continue;
        // The test sees the value before the increment: the first three complete looks see 0, 1
        // and 2 and are kept, the fourth sees 3 and ends the loop.
        if (kept++ == 3) break;
        out[look.id()] = explain(look, forecast).context;
    }
    return out;
}

// With today a Monday, 3 gives "Jeudi". The capital is added here because French writes weekday
// names in lower case.
std::string Morning::dayTitle(int n) const {
    if (n == 0) return "Aujourd’hui";
    if (n == 1) return "Demain";
    return platform::text::capitalized(model::shortDate(model::shifted(today, n), "EEEE"),
                                       platform::text::frenchSwitzerland);
}

// At 390 × 844 the height leaves 642 and the width allows 542.1, so the result is 542.1. A window
// 400 high would leave 198, which the floor raises to 235. The width limit is applied last and
// beats the floor: at a width of 150 the result is 208.5.
double Morning::lookHeight(double width, double height) {
    return std::min(std::max(height - 202, 235.0), width * 1.39);
}

// ---- body --------------------------------------------------------------------------------------

ui::Node Morning::body(ui::Context& ctx) {
    // Kept for changed(), which is called from button actions and from the proposal run, where no
    // context is at hand.
    window_ = &ctx.window();
    model::Dressing& store = ctx.store<model::Dressing>();
    // Subscribes again only when the store is another object or the token is no longer active;
    // otherwise every render would replace a working subscription.
    if (db_ != &store || !dbWatch_.active()) {
        db_ = &store;
        dbWatch_ = store.subscribe([this] { changed(); });
    }
    meteo_ = &ctx.store<weather::WeatherService>();
    ctx.observe(planning_);
    // Copied into a member because propose(), welcome() and actionRow() need the setting but
    // receive no context.
    reduce_ = ctx.env().reduceMotion;

    // Taken once per render, so the forecast drawn below and the key of the proposal task come
    // from the same moment.
    const Conditions snapshot = conditions();
    const auto look = chosen();
    const auto forecast = snapshot.forecast;

    ui::Frame headerFrame;
    headerFrame.minHeight = 48;
    ui::Node header = ui::HStack({headline()}).spacing(10).frame(headerFrame);

    ui::Node content;
    // The order matters: an empty wardrobe shows the welcome even if an earlier look is still
    // listed. A look without a forecast goes to the placeholder, because actions() needs both.
    if (db().data().garments.empty()) {
        content = welcome().frame(filling());
    } else if (look && forecast) {
        ui::Frame area;
        area.height = lookHeight(viewport.width, viewport.height);
        content = ui::VStack({ui::VStack({outfit(*look).frame(area)}).frame(filling()), actions(*look, *forecast)});
    } else {
        content = placeholder().frame(filling());
    }

    ui::Frame page;
    page.minHeight = viewport.height;
    ui::Node stack = ui::VStack({std::move(header), std::move(content)})
                         .spacing(10)
                         .padding(ui::EdgeInsets{5, 20, 19, 20})
                         .frame(page);

    // The task must hold a weak copy. A strong one would keep the token alive for as long as the
    // run lasts, and the expired() tests in propose() could not detect that the screen is gone.
    std::weak_ptr<char> life = life_;
    ui::Node scroll = ui::ScrollView(std::move(stack))
                          .scrollIndicators(false)
                          .refreshable(ui::runtimeTask([this] { return meteo().refresh(); }));

    // Empty when no look is shown, so losing the look counts as a change too and closes the
    // explanation.
    const std::string shownID = look ? look->id() : std::string{};
    return presentations(ui::VStack({std::move(scroll), kit.undoBanner ? kit.undoBanner() : ui::Node{}})
                             .spacing(0)
                             .background(Palette::surface())
                             .task(snapshot, ui::runtimeTask([this, life] { return propose(life); }))
                             // The explanation always belongs to the look it was opened for.
                             .onChange(shownID, [this](const std::string&) { expanded = false; })
                             .id("today"));
}

// With an empty wardrobe there is no day, weather or look to act on, so the header shrinks to the
// settings button.
ui::Node Morning::headline() {
    if (db().data().garments.empty()) {
        return ui::HStack({ui::Spacer(),
                           ui::Button(design::RoundIcon{"slider.horizontal.3", false}.body(),
                                      [this] { showRoutine = true; })
                               .accessibilityLabel("Rythme de la semaine")})
            .spacing(10);
    }
    // An unbound offset is read as today.
    const int shown = offset ? offset.get() : 0;
    ui::Frame labelFrame;
    labelFrame.minHeight = 44;
    ui::Node dayLabel = ui::HStack({ui::Text(dayTitle(shown))
                                        .font(ui::Font::title2.weighted(ui::Weight::bold))
                                        .lineLimit(1)
                                        .minimumScaleFactor(0.7),
                                    ui::SystemImage("chevron.down")
                                        .font(ui::Font::caption.weighted(ui::Weight::semibold))
                                        .foreground(Palette::muted())})
                            .spacing(6)
                            .foreground(Palette::ink())
                            .frame(labelFrame);
    ui::Frame gap;
    gap.minWidth = 2;
    ui::Node more = ui::SystemImage("ellipsis").font(ui::Font::headline).foreground(Palette::ink()).frame(44, 44);
    return ui::HStack({ui::Menu(std::move(dayLabel), daySelector()).accessibilityHint("Changer de jour").id("choose-day"),
                       ui::Spacer().frame(gap), weather(),
                       ui::Menu(std::move(more), options()).accessibilityLabel("Options de la tenue").id("look-more")})
        .spacing(10);
}

// Lists seven days, from today (0) to six days later.
std::vector<ui::Node> Morning::daySelector() {
    std::vector<ui::Node> items;
    const int shown = offset ? offset.get() : 0;
    for (int n = 0; n <= 6; ++n) {
        const model::Date date = model::shifted(today, n);
        const std::string text = dayTitle(n) + " · " + model::shortDate(date, "d MMM");
        // The shown day takes the plain checkmark even when it has a saved outfit; the calendar
        // badge marks the other days that have one.
        ui::Node label = n == shown                ? ui::Label(text, "checkmark")
                         : db().last(date).has_value() ? ui::Label(text, "calendar.badge.checkmark")
                                                       : ui::Text(text);
        // The button writes only the offset. `day` is an input, and the entry sets it again before
        // the next render.
        items.push_back(ui::Button(std::move(label), [this, n] { if (offset) offset.set(n); }).id("day-" + std::to_string(n)));
    }
    return items;
}

ui::Node Morning::weather() {
    const auto forecast = dayForecast();
    const bool byHand = manual().has_value();
    const auto& service = meteo();
    std::vector<ui::Node> row;
    row.push_back(ui::SystemImage(forecast ? weather::symbol(*forecast) : "cloud"));
    // A known forecast stays visible while the service is busy; the spinner is for a day that has
    // none yet.
    if (forecast) {
        ui::Font digits = ui::Font::subheadline.weighted(ui::Weight::medium);
        // Digits of equal width keep the label from shifting when the temperatures change.
        digits.monospacedDigits = true;
        row.push_back(ui::Text(weather::range(*forecast)).font(digits));
    } else if (service.busy()) {
        row.push_back(ui::ProgressView());
    } else {
        row.push_back(ui::Text("Météo"));
    }
    // A message from the service does not concern conditions entered by hand, so those hide the
    // warning.
    const bool warn = !byHand && service.message().has_value();
    row.push_back(ui::When(warn, ui::SystemImage("clock.badge.exclamationmark").foreground(Palette::copper())));

    // The same information as one sentence for screen readers, since the row itself shows only
    // symbols and figures.
    std::vector<std::string> parts;
    parts.push_back(byHand ? std::string("Météo manuelle") : service.place().name);
    if (forecast) {
        parts.push_back(weather::sky(*forecast));
        parts.push_back(weather::range(*forecast));
    }
    if (warn) parts.push_back(*service.message());
    std::string spoken;
    for (const auto& p : parts) {
        // Skipping empty parts, and writing the comma only once some text stands before it, avoids
        // stray separators: "Lausanne", "" and "Pluie" give "Lausanne, Pluie".
        if (p.empty()) continue;
        if (!spoken.empty()) spoken += ", ";
        spoken += p;
    }
    ui::Frame frame;
    frame.minHeight = 44;
    return ui::Button(ui::HStack(std::move(row))
                          .spacing(5)
                          .font(ui::Font::subheadline.weighted(ui::Weight::medium))
                          .lineLimit(1)
                          .minimumScaleFactor(0.76)
                          .foreground(Palette::muted())
                          .frame(frame),
                      [this] { showWeather = true; })
        .accessibilityLabel(spoken)
        .id("weather");
}

ui::Node Morning::occasionMenu() {
    const Occasion current = occasion();
    // The buttons capture the key by value, so a tap changes the day the menu was built for, even
    // if `day` has moved on since.
    const std::string key = dayKey();
    std::vector<ui::Node> items;
    for (Occasion o : model::occasionCases) {
        const std::string name(model::label(o));
        items.push_back(ui::Button(o == current ? ui::Label(name, "checkmark") : ui::Text(name), [this, key, o] {
            db().change([&](model::LibraryData& d) { d.occasions[key] = o; });
        }));
    }
    // Tells an entry made for this very day from an occasion that planning_ supplied without one,
    // so the button appears only when there is something to erase.
    const bool chosenForDay = db().data().occasions.count(key) != 0;
    items.push_back(ui::When(chosenForDay, ui::Button("Suivre la semaine", [this, key] {
        db().change([&](model::LibraryData& d) { d.occasions.erase(key); });
    })));
    return ui::Menu(ui::Label("Style · " + std::string(model::label(current)), "hanger"), std::move(items)).id("occasion");
}

std::vector<ui::Node> Morning::options() {
    // The look's own items (explanation, fitting, favourite, sharing) come first.
    std::vector<ui::Node> items = lookItems();
    items.push_back(occasionMenu());
    // Releasing the pins changes the next snapshot, so the proposals are computed again without
    // them.
    items.push_back(ui::When(pins && !pins.get().empty(), ui::Button(ui::Label("Libérer la sélection", "pin.slash"), [this] {
        pins.set({});
    })));
    items.push_back(advisorItem());
    items.push_back(ui::Divider());
    items.push_back(ui::Button(ui::Label("Réglages", "slider.horizontal.3"), [this] { showRoutine = true; })
                        .accessibilityLabel("Rythme de la semaine"));
    return items;
}

ui::Node Morning::outfit(const Look& look) {
    // The tapped garment is copied into `active`, so it stays valid when the suggestions are
    // replaced.
    MorningOutfit view{look.items, pins ? pins.get() : std::set<std::string>{}, [this](const Garment& g) {
        active = g;
        changed();
    }};
    // The 40 points are the page's side padding in body(), 20 on each side: a width of 390 leaves
    // 350. The floor of 1 keeps the width positive in a very narrow viewport.
    return view.body(std::max(viewport.width - 40, 1.0), lookHeight(viewport.width, viewport.height))
        .identity(look.id())
        .sensoryFeedback(ui::Haptic::selection, index);
}

ui::Node Morning::actions(const Look& look, const Forecast& forecast) {
    return actionRow(look, forecast).id("look-actions");
}

// The cases run from temporary to final: a proposal run in progress, a forecast being fetched, no
// forecast at all, and last an engine that found nothing for known conditions.
ui::Node Morning::placeholder() {
    auto loading = [this] {
        const std::string title(today_text::loading);
        ui::Frame frame;
        frame.maxWidth = ui::infinity;
        frame.minHeight = 240;
        // The kit may leave its loading view unset; a plain progress view then takes its place,
        // with the same frame and identifier.
        return (kit.loading ? kit.loading(title) : ui::ProgressView(title)).frame(frame).id("today-loading");
    };
    const auto forecast = dayForecast();
    if (busy) return loading();
    if (!forecast && meteo().busy()) return loading();
    if (!forecast) {
        return ui::ContentUnavailable("Météo indisponible", "cloud.slash",
                                      "Choisis une ville ou indique les conditions de la journée.",
                                      {ui::Button("Régler la météo", [this] { showWeather = true; })});
    }
    // Pins can be what rules out every outfit, so the text names them and a button to release them
    // appears. Without pins the advice is to add garments.
    const bool pinned = pins && !pins.get().empty();
    return ui::ContentUnavailable(
        "Aucune combinaison", "hanger",
        pinned ? "Ces pièces sont indisponibles ou incompatibles." : "Ajoute des pièces disponibles dans le dressing.",
        {ui::When(pinned, ui::Button("Libérer les pièces", [this] { pins.set({}); })),
         ui::When(!wish().raw.empty(), ui::Button("Ajuster mes envies", [this] { showMood = true; })),
         ui::Button("Ouvrir le dressing", [this] { if (startDressing) startDressing(); })});
}

ui::Node Morning::welcome() {
    // No context reaches this method, so an environment is made here with the one setting carried
    // over from body().
    ui::Environment env;
    env.reduceMotion = reduce_;
    const auto& data = db().data();
    return ui::VStack({kit.signature ? kit.signature() : ui::Node{},
                       ui::Text("Ta première tenue").font(ui::Font::title.weighted(ui::Weight::bold)),
                       ui::Text("Commence avec un haut, un bas et des chaussures.")
                           .font(ui::Font::body)
                           .foreground(Palette::muted()),
                       design::CapsuleAction{true}
                           .button("Créer mon dressing", [this] { if (startDressing) startDressing(); }, env)
                           .id("start-dressing"),
                       // The backup button, only while a backup may still be restored here.
                       ui::When(data.emptyForRestore() && static_cast<bool>(kit.archive),
                                kit.archive ? kit.archive(data) : ui::Node{})})
        .spacing(18)
        .padding(ui::EdgeInsets::horizontal(14));
}

// ---- proposal run ------------------------------------------------------------------------------

std::optional<Look> Morning::savedLook(const Conditions& current) const {
    // While a new request stands for this day, the saved outfit must not return to the head of the
    // list.
    if (newRequest && *newRequest == day) return std::nullopt;
    // A saved outfit need not contain the pinned pieces; the engine's looks were computed with
    // them.
    if (pins && !pins.get().empty()) return std::nullopt;
    const auto saved = db().last(day);
    // A record without pieces is refused here because the loop below would let it through as an
    // outfit of nothing.
    if (!saved || saved->pieces.empty() || saved->occasion != occasion()) return std::nullopt;
    // Every piece must still be in the wardrobe: a deleted piece would make the outfit look
    // complete without it, and a piece in the trash would be offered to be worn again.
    const auto& garments = db().data().garments;
    Look look;
    // Items keep the order of the saved record and are taken from the wardrobe as it is now, so
    // later edits to a garment show.
    for (const auto& id : saved->pieces) {
        auto it = std::find_if(garments.begin(), garments.end(), [&](const Garment& g) { return g.id == id; });
        if (it == garments.end() || !it->available) return std::nullopt;
        look.items.push_back(*it);
    }
    // Compares the weather stored with the outfit to that of the snapshot, so the user is told
    // when the choice was made for other conditions.
    look.reasons = {std::string(current.forecast && saved->forecast == *current.forecast ? today_text::savedSame
                                                                                          : today_text::savedWeatherChanged)};
    // The engine did not rate this look, so a score is set here. Its first place comes from
    // propose(), not from this value.
    look.score = 100;
    return look;
}

// Runs on the main queue apart from the engine call. After each await it checks that the screen
// still exists before touching a member, and it publishes its answer only if it has not been
// cancelled.
rtm::Task<void> Morning::propose(std::weak_ptr<char> life) {
    const Conditions current = conditions();
    // Read before the first await, since the request may be replaced while the engine works.
    // Reduced motion skips the extra wait.
    const bool fresh = newRequest && *newRequest == day && !reduce_;
    // A second run for the same snapshot leaves the list and the look the user had reached
    // untouched. With an empty list it goes on and asks the engine again.
    if (lastConditions && *lastConditions == current && !suggestions.empty()) co_return;

    // The old looks go before the engine is called, so the placeholder shows its loading view
    // instead of proposals made for other conditions.
    busy = true;
    suggestions.clear();
    index = 0;
    changed();

    // engineJob() dereferences the forecast, so this exit must stay ahead of the call.
    if (!current.forecast || current.available.empty()) {
        newRequest.reset();
        // A cancelled run leaves the flag alone, because a newer run may have set it for itself.
        if (!rtm::isCancelled()) busy = false;
        changed();
        co_return;
    }

    // Detached: a cancelled run still lets the engine finish, and simply drops its answer.
    // The job is made outside the co_await expression: g++ 12 mishandles lambda temporaries there.
    auto engineCall = rt_.background(rtm::Priority::userInitiated, engineJob(current));
    std::vector<Look> looks = co_await std::move(engineCall);
    // Nothing between the await and this test may use a member, as the screen may have been
    // destroyed meanwhile. `current` and `fresh` live in the coroutine and remain valid.
    if (life.expired()) co_return;
    if (fresh) {
        try {
            // The wait of 1350 ms starts after the engine's answer, so the loading view stays for
            // the engine's time plus this.
            co_await rt_.sleep(freshWait);
        } catch (const rtm::Cancelled&) {
            co_return;
        }
        if (life.expired()) co_return;
    }
    // A newer snapshot has its own run; this one's answer is stale.
    if (rtm::isCancelled()) co_return;

    std::vector<Look> list;
    // The saved outfit leads, and the engine's look with the same identifier is dropped so that it
    // appears once: saved S with engine looks A, S, B gives S, A, B.
    if (auto saved = savedLook(current)) {
        // Must be read before the move on the next line empties the look.
        const std::string savedID = saved->id();
        list.push_back(std::move(*saved));
        for (auto& l : looks)
            if (l.id() != savedID) list.push_back(std::move(l));
    } else {
        list = std::move(looks);
    }
    // Must come after savedLook(), which still has to see the request; cleared earlier, the saved
    // outfit would be put first again.
    newRequest.reset();
    // Stores the snapshot the looks were made from, not the conditions of this moment, so a change
    // during the run still differs from it at the next comparison.
    lastConditions = current;
    suggestions = std::move(list);
    if (!rtm::isCancelled()) busy = false;
    changed();
}

}  // namespace brindlery::today
