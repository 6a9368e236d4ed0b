/*
 * Covers how the morning screen turns the day, weather, wardrobe, pins and style into a list of
 * proposals, and what it shows when there are none. These inputs form a `Conditions` snapshot; a
 * changed snapshot starts a run, and `lastConditions` tells which snapshot the proposals belong
 * to. Tests change the library or the host, let the probe settle, and compare both. Waiting is
 * simulated by advancing the probe's clock. The last tests call the layout helpers directly, with
 * no screen around them.
 */
#include <algorithm>

#include "today/morning_outfit.hpp"
#include "today_fixture.hpp"

namespace brindlery::today::testing {
namespace {

using model::Look;

bool holds(const Look& look, const std::string& id) {
    return std::any_of(look.items.begin(), look.items.end(), [&](const Garment& g) { return g.id == id; });
}

TEST_F(TodayTest, ProposesUpToEightLooksForTheDayAndExplainsThem) {
    start(wardrobe());
    Morning& m = screen();
    ASSERT_FALSE(m.suggestions.empty());
    EXPECT_LE(m.suggestions.size(), 8u);
    EXPECT_FALSE(m.busy);
    EXPECT_EQ(m.index, 0);
    ASSERT_TRUE(m.lastConditions);
    // Equality here means the proposals are up to date: the run used the same inputs the screen
    // would gather now.
    EXPECT_EQ(*m.lastConditions, m.conditions());
    EXPECT_EQ(m.dayForecast(), mild());

    // The shown look's pieces are on screen, each a button to its sheet.
    const Look shown = *m.chosen();
    for (const auto& g : shown.items) EXPECT_TRUE(probe->exists(g.name)) << g.name;
    ASSERT_TRUE(probe->tap(shown.items.front().name));
    // Tapping a piece makes it the active one, which is what its sheet is opened for.
    EXPECT_EQ(m.active, shown.items.front());

    const auto why = m.explain(shown, mild());
    EXPECT_FALSE(why.headline.empty());
    EXPECT_FALSE(why.context.empty());
    const auto ctx = m.context(mild());
    // The context is keyed by look id and holds at most three entries, fewer when there are fewer
    // proposals.
    EXPECT_EQ(ctx.size(), std::min<std::size_t>(3, m.suggestions.size()));
    EXPECT_EQ(ctx.at(shown.id()), why.context);

    // Same snapshot with proposals on screen: nothing runs again.
    m.index = 2;
    probe->window().invalidate();
    probe->settle();
    EXPECT_EQ(m.index, 2);
}

TEST_F(TodayTest, ContextKeepsTheFirstThreeCompleteLooks) {
    start(wardrobe());
    Morning& m = screen();
    std::vector<Look> five;
    for (const char* top : {"t1", "t2", "t3", "t1", "t2"}) {
        Look l;
        // The bottom alternates with the count so far, giving t1+b2, t2+b1, t3+b2, t1+b1 and
        // t2+b2. The five ids have to differ, because the context is a map keyed by id.
        l.items = {piece(top, Category::top), piece(five.size() % 2 ? "b1" : "b2", Category::bottom)};
        five.push_back(l);
    }
    // The second look becomes incomplete and is skipped, so looks 0, 2 and 3 fill the three places
    // and look 4 is left out.
    five[1].missing = {Category::shoes};
    m.suggestions = five;
    const auto ctx = m.context(mild());
    EXPECT_EQ(ctx.size(), 3u);
    EXPECT_TRUE(ctx.count(five[0].id()) && ctx.count(five[2].id()) && ctx.count(five[3].id()));
    for (auto& l : m.suggestions) l.missing = {Category::shoes};
    EXPECT_TRUE(m.context(mild()).empty());
}

TEST_F(TodayTest, SnapshotFollowsEveryInputAndADayChangeKeepsTheScreenState) {
    start(wardrobe());
    Morning& m = screen();
    const Conditions before = m.conditions();
    // Two snapshots gathered separately from unchanged inputs must hash alike.
    EXPECT_EQ(std::hash<Conditions>{}(before), std::hash<Conditions>{}(m.conditions()));

    // Even a note on one garment counts as an input, though it changes neither the pieces nor
    // their availability.
    db->change([](model::LibraryData& d) { d.garments[4].notes = "Repassé"; });
    probe->settle();
    const Conditions edited = m.conditions();
    EXPECT_NE(edited, before);
    EXPECT_NE(std::hash<Conditions>{}(edited), std::hash<Conditions>{}(before));
    EXPECT_EQ(*m.lastConditions, edited);  // the edit started a new run

    Conditions bumped = edited;
    // Raising the counter alone makes a different snapshot; that is how a new proposal can be
    // forced.
    bumped.generation += 1;
    EXPECT_NE(bumped, edited);
    Conditions pinned = edited;
    pinned.pins = {"b2", "t1"};
    Conditions samePins = edited;
    samePins.pins = {"t1", "b2"};
    // The pins are a sorted set, so the order in which they were listed cannot change the hash.
    EXPECT_EQ(std::hash<Conditions>{}(pinned), std::hash<Conditions>{}(samePins));

    // Another day: new proposals for it, while the screen's own state stays.
    m.generation = 4;
    m.expanded = false;
    m.showWeather = true;
    ASSERT_TRUE(probe->tap("day-1"));
    EXPECT_EQ(host->offset, 1);
    EXPECT_EQ(m.day, model::shifted(today(), 1));
    EXPECT_EQ(m.lastConditions->date, m.day);
    EXPECT_EQ(m.generation, 4);
    EXPECT_TRUE(m.showWeather);
    EXPECT_FALSE(m.suggestions.empty());
    EXPECT_EQ(m.dayTitle(0), "Aujourd’hui");
    EXPECT_EQ(m.dayTitle(1), "Demain");
    // Offsets 0 and 1 have words of their own; offset 2 is named by its weekday.
    EXPECT_EQ(m.dayTitle(2), "Jeudi");
}

TEST_F(TodayTest, DaySelectorMarksTheShownDayAndDaysWithASavedOutfit) {
    auto library = wardrobe();
    auto planned = savedToday({"t1", "b1", "s1"});
    planned.day = model::shifted(today(), 2);
    library.journal = {planned, savedToday({"t2", "b2", "s2"})};
    start(library);
    const ui::Node& shown = probe->node("day-0");
    ASSERT_FALSE(shown.children.empty());
    // Today holds a saved outfit as well, so this also shows that the mark for the shown day takes
    // precedence over the calendar mark.
    EXPECT_EQ(shown.children[0].as<ui::LabelSpec>()->systemImage, "checkmark");
    EXPECT_EQ(probe->node("day-2").children[0].as<ui::LabelSpec>()->systemImage, "calendar.badge.checkmark");
    // A day that is neither shown nor planned is plain text without an icon.
    EXPECT_EQ(probe->node("day-3").children[0].kind, ui::NodeKind::text);
    EXPECT_TRUE(probe->exists("Jeudi · 12 juin"));
}

TEST_F(TodayTest, SavedOutfitOfTheDayComesFirstOnce) {
    struct Case {
        const char* name;
        Forecast savedWith;
        const char* reason;
    };
    // The forecast stored with the outfit is compared with the current one. Rain at 60 when it was
    // saved against mild weather now keeps the outfit first but changes its reason to a warning.
    for (const Case& c : {Case{"same weather", mild(), "Ta sélection pour cette journée."},
                          Case{"rain since", Forecast{12, 20, 60, 8, 61},
                               "La météo a changé depuis la sélection. Vérifie les couches ou passe à une nouvelle proposition."}}) {
        SCOPED_TRACE(c.name);
        auto library = wardrobe();
        library.journal = {savedToday({"t1", "b1", "s1"}, c.savedWith)};
        start(library);
        Morning& m = screen();
        ASSERT_FALSE(m.suggestions.empty());
        const Look& first = m.suggestions.front();
        EXPECT_EQ(first.score, 100);
        EXPECT_EQ(first.reasons, std::vector<std::string>{c.reason});
        EXPECT_TRUE(first.missing.empty());
        EXPECT_EQ(first.items.size(), 3u);
        // Up to eight proposals from the engine plus the saved outfit.
        EXPECT_LE(m.suggestions.size(), 9u);
        // The engine may propose the same pieces by itself; the saved outfit must then not appear
        // twice.
        EXPECT_EQ(std::count_if(m.suggestions.begin(), m.suggestions.end(),
                                [&](const Look& l) { return l.id() == first.id(); }),
                  1);
        EXPECT_TRUE(m.shownRecord());
    }
}

TEST_F(TodayTest, SavedOutfitStaysOutWhenAPieceIsGoneDiscardedUnavailableOrPinned) {
    enum class Change { deleted, trashed, unavailable, pinned, otherStyle };
    for (Change change : {Change::deleted, Change::trashed, Change::unavailable, Change::pinned, Change::otherStyle}) {
        SCOPED_TRACE(static_cast<int>(change));
        auto library = wardrobe();
        library.journal = {savedToday({"t1", "b1", "s1"})};
        if (change == Change::deleted) {
            std::erase_if(library.garments, [](const Garment& g) { return g.id == "s1"; });
        } else if (change == Change::trashed) {
            auto it = std::find_if(library.garments.begin(), library.garments.end(), [](const Garment& g) { return g.id == "s1"; });
            // The garment is copied into the trash before the erase, which invalidates the
            // iterator.
            library.trash = std::vector<model::DiscardedGarment>{{*it, 0, now()}};
            library.garments.erase(it);
        } else if (change == Change::unavailable) {
            // This case relies on the first garment of the wardrobe being a piece of the saved
            // outfit.
            library.garments[0].available = false;
        } else if (change == Change::otherStyle) {
            // The outfit was saved under another style, so it no longer fits what the day asks
            // for.
            library.occasions[model::dayKey(today())] = model::Occasion::sport;
        }
        start(library);
        Morning& m = screen();
        if (change == Change::pinned) {
            // The pinned top is not in the saved outfit, so showing that outfit would ignore the
            // pin. Pins live in the host, which is why this case is set up after the start.
            host->pins = {"t2"};
            probe->window().invalidate();
            probe->settle();
        }
        for (const Look& l : m.suggestions) {
            // The saved outfit is recognised by its score together with its single reason. An
            // ordinary proposal that happens to score 100 must not fail the test.
            EXPECT_FALSE(l.score == 100 && l.reasons.size() == 1 &&
                         (l.reasons[0] == today_text::savedSame || l.reasons[0] == today_text::savedWeatherChanged));
        }
        // The changed style may leave the engine with nothing to propose, so that case makes no
        // demand on the list.
        if (change != Change::otherStyle) {
            EXPECT_FALSE(m.suggestions.empty());
        }
    }
}

TEST_F(TodayTest, PinsAreHonouredAndCanBeReleased) {
    start(wardrobe());
    Morning& m = screen();
    host->pins = {"b3"};
    probe->window().invalidate();
    probe->settle();
    ASSERT_FALSE(m.suggestions.empty());
    for (const Look& l : m.suggestions) EXPECT_TRUE(holds(l, "b3"));
    EXPECT_EQ(m.lastConditions->pins, std::set<std::string>{"b3"});

    // A pin on an unavailable piece leaves no combination; the placeholder offers to release it.
    db->change([](model::LibraryData& d) { d.garments[5].available = false; });
    probe->settle();
    EXPECT_TRUE(m.suggestions.empty());
    EXPECT_TRUE(probe->shows("Aucune combinaison"));
    // With pins set, the text blames the chosen pieces; without pins it suggests adding some, as
    // another test here checks.
    EXPECT_EQ(probe->node("Aucune combinaison").as<ui::ContentUnavailableSpec>()->description,
              "Ces pièces sont indisponibles ou incompatibles.");
    EXPECT_FALSE(probe->exists("Ajuster mes envies"));  // no wish for the day
    // Releasing the pins changes the snapshot, so new proposals arrive without a further request.
    ASSERT_TRUE(probe->tap("Libérer les pièces"));
    EXPECT_TRUE(host->pins.empty());
    EXPECT_FALSE(m.suggestions.empty());
}

TEST_F(TodayTest, WelcomeWhileTheWardrobeIsEmpty) {
    start(model::LibraryData{});
    Morning& m = screen();
    EXPECT_TRUE(probe->shows("Ta première tenue"));
    EXPECT_TRUE(probe->exists("Rythme de la semaine"));
    EXPECT_FALSE(probe->exists("choose-day"));
    EXPECT_FALSE(probe->exists("weather"));
    EXPECT_TRUE(m.suggestions.empty());
    // With no garment at all there is nothing to wait for, so the screen must not be left in its
    // loading state.
    EXPECT_FALSE(m.busy);
    ASSERT_TRUE(probe->tap("start-dressing"));
    EXPECT_EQ(host->dressingOpened, 1);
    ASSERT_TRUE(probe->tap("Rythme de la semaine"));
    EXPECT_TRUE(m.showRoutine);
    ASSERT_TRUE(probe->dismiss());  // the routine sheet is on top

    // Adding a garment brings the header back; the welcome goes.
    db->change([](model::LibraryData& d) { d.garments.push_back(piece("t1", Category::top)); });
    probe->settle();
    EXPECT_FALSE(probe->shows("Ta première tenue"));
    EXPECT_TRUE(probe->exists("choose-day"));
    EXPECT_TRUE(probe->exists("look-more"));
}

TEST_F(TodayTest, WelcomeOffersTheBackupOnlyWhileTheLibraryMayBeRestored) {
    for (bool withTrash : {false, true}) {
        SCOPED_TRACE(withTrash);
        model::LibraryData library;
        // The wardrobe is still empty in this case, but a garment in the trash means the library
        // is no longer untouched, so the backup is not offered.
        if (withTrash) library.trash = std::vector<model::DiscardedGarment>{{piece("old", Category::top), 0, now()}};
        start(library);
        screen().kit.archive = [](const model::LibraryData&) { return ui::Text("Restaurer une sauvegarde").id("archive"); };
        probe->window().invalidate();
        probe->settle();
        EXPECT_TRUE(probe->shows("Ta première tenue"));
        EXPECT_EQ(probe->exists("archive"), !withTrash);
    }
}

TEST_F(TodayTest, AllUnavailableGarmentsStillMakeARun) {
    auto library = wardrobe();
    for (auto& g : library.garments) g.available = false;
    start(library);
    Morning& m = screen();
    EXPECT_FALSE(probe->shows("Ta première tenue"));
    // The snapshot lists all garments with their state, not just the usable ones. That way a
    // change of availability is seen as a new input.
    EXPECT_EQ(m.conditions().available.size(), library.garments.size());
    EXPECT_TRUE(m.suggestions.empty());
    EXPECT_FALSE(m.busy);
    ASSERT_TRUE(m.lastConditions);  // the engine was asked and found nothing
    EXPECT_TRUE(probe->shows("Aucune combinaison"));
    EXPECT_EQ(probe->node("Aucune combinaison").as<ui::ContentUnavailableSpec>()->description,
              "Ajoute des pièces disponibles dans le dressing.");
}

TEST_F(TodayTest, DayWithoutForecastShowsTheWeatherState) {
    start(wardrobe(), 2);  // the cache holds today and tomorrow only
    Morning& m = screen();
    ASSERT_TRUE(probe->tap("day-3"));
    EXPECT_FALSE(m.dayForecast());
    EXPECT_TRUE(m.suggestions.empty());
    // No forecast means no run can be made, so the screen shows the weather state at once instead
    // of loading.
    EXPECT_FALSE(m.busy);
    EXPECT_TRUE(probe->shows("Météo indisponible"));
    EXPECT_TRUE(probe->exists("Météo"));
    ASSERT_TRUE(probe->tap("Régler la météo"));
    EXPECT_TRUE(m.showWeather);
    ASSERT_TRUE(probe->dismiss());  // the weather sheet is on top

    // Manual conditions make the day proposable, and the strip says so.
    db->change([&](model::LibraryData& d) { d.manual[model::dayKey(m.day)] = mild(); });
    probe->settle();
    EXPECT_FALSE(m.suggestions.empty());
    // Searching backwards from position 0 tests whether the label starts with these words.
    EXPECT_EQ(probe->node("weather").mods.accessibility.label.rfind("Météo manuelle", 0), 0u);
}

TEST_F(TodayTest, FreshRequestWaitsAndLeavesTheSavedOutfitOut) {
    auto library = wardrobe();
    library.journal = {savedToday({"t1", "b1", "s1"})};
    start(library);
    Morning& m = screen();
    ASSERT_EQ(m.suggestions.front().score, 100);

    // The request names the day it is for, and the raised counter changes the snapshot so that a
    // run starts.
    m.newRequest = m.day;
    m.generation += 1;
    probe->window().invalidate();
    probe->settle();
    EXPECT_TRUE(m.busy);  // the engine answered; the loader stays a moment
    EXPECT_TRUE(m.suggestions.empty());
    EXPECT_TRUE(probe->exists("today-loading"));
    // The loader is still up after 1.3 seconds and gone after 1.4, so its stay ends between the
    // two.
    probe->advance(1.3);
    EXPECT_TRUE(m.busy);
    probe->advance(0.1);
    EXPECT_FALSE(m.busy);
    EXPECT_FALSE(m.newRequest);
    ASSERT_FALSE(m.suggestions.empty());
    // The saved outfit would otherwise lead the list; a requested proposal has to offer something
    // else.
    EXPECT_NE(m.suggestions.front().reasons, std::vector<std::string>{std::string(today_text::savedSame)});
}

TEST_F(TodayTest, AResultForAnOlderSnapshotIsDropped) {
    start(wardrobe());
    Morning& m = screen();
    // A fresh request keeps the run waiting after the engine's answer; the day changes meanwhile.
    m.newRequest = m.day;
    m.generation += 1;
    probe->window().invalidate();
    probe->settle();
    ASSERT_TRUE(m.busy);
    // Moving on while the first run is still waiting leaves two runs alive, and only the newer one
    // matches the screen.
    host->offset = 1;
    probe->window().invalidate();
    probe->settle();
    // The day-1 run is not fresh (the request was for day 0), so it answered at once.
    EXPECT_FALSE(m.busy);
    EXPECT_EQ(m.lastConditions->date, model::shifted(today(), 1));
    const auto shown = m.suggestions;
    ASSERT_FALSE(shown.empty());
    // Goes well past the older run's wait, so if that run could still write its result, it would
    // have done so by now.
    probe->advance(5);
    EXPECT_EQ(m.suggestions, shown);
    EXPECT_EQ(m.lastConditions->date, model::shifted(today(), 1));
    EXPECT_FALSE(m.busy);

    // Back and forth quickly: only the last day's run writes.
    host->offset = 0;
    probe->window().invalidate();
    // Rendered without settling, so the run for today is overtaken by the move to day 2 before it
    // has been allowed to finish.
    probe->window().render();
    host->offset = 2;
    probe->window().invalidate();
    probe->settle();
    EXPECT_FALSE(m.busy);
    EXPECT_EQ(m.lastConditions->date, model::shifted(today(), 2));
}

TEST_F(TodayTest, StyleMenuSetsAndReleasesTheDaysStyle) {
    start(wardrobe());
    Morning& m = screen();
    // The entry that releases the style appears only once a style has been set for the day. Until
    // then the office style comes from the weekly routine.
    EXPECT_FALSE(probe->exists("Suivre la semaine"));
    EXPECT_TRUE(probe->exists("Style · Bureau"));
    ASSERT_TRUE(probe->tap("Sport"));
    EXPECT_EQ(db->data().occasions.at(model::dayKey(m.day)), model::Occasion::sport);
    EXPECT_EQ(m.lastConditions->occasion, model::Occasion::sport);
    ASSERT_TRUE(probe->tap("Suivre la semaine"));
    // Releasing removes the day's entry instead of storing the weekly style in it, so later
    // changes to the routine still reach this day.
    EXPECT_TRUE(db->data().occasions.empty());
    EXPECT_EQ(m.occasion(), model::Occasion::office);
}

TEST(MorningLayout, LookAreaHeight) {
    // The three results fit the height minus 202 (600 gives 398), a floor of 235 (400 would give
    // 198) and a ceiling of 1.39 times the width (390 gives 542.1, where 900 would give 698).
    EXPECT_DOUBLE_EQ(Morning::lookHeight(390, 600), 398);
    EXPECT_DOUBLE_EQ(Morning::lookHeight(390, 400), 235);
    EXPECT_NEAR(Morning::lookHeight(390, 900), 542.1, 1e-9);
}

TEST(MorningOutfit, ColumnsByTable) {
    auto ids = [](const std::vector<std::vector<Garment>>& cols) {
        std::vector<std::vector<std::string>> out;
        for (const auto& c : cols) {
            out.emplace_back();
            for (const auto& g : c) out.back().push_back(g.id);
        }
        return out;
    };
    using Ids = std::vector<std::vector<std::string>>;
    const Garment t = piece("t", Category::top), t2 = piece("t2", Category::top), b = piece("b", Category::bottom),
                  s = piece("s", Category::shoes), a = piece("a", Category::accessory), k = piece("k", Category::knit),
                  o = piece("o", Category::outerwear), d = piece("d", Category::onePiece);
    // The columns follow the category and not the input order. Without a layer, the accessory and
    // shoes go under the top and the bottom stands alone. With a knit or a coat, top and bottom
    // share the first column and the rest fills the second. A second top is left out, and an empty
    // column is dropped, as with knit and accessory alone.
    EXPECT_EQ(ids(MorningOutfit::columns({s, t, a, b})), Ids({{"t", "a", "s"}, {"b"}}));
    EXPECT_EQ(ids(MorningOutfit::columns({t, b, k, o, s})), Ids({{"t", "b"}, {"k", "o", "s"}}));
    EXPECT_EQ(ids(MorningOutfit::columns({t, t2, b})), Ids({{"t"}, {"b"}}));
    EXPECT_EQ(ids(MorningOutfit::columns({d, s})), Ids({{"d"}, {"s"}}));
    EXPECT_EQ(ids(MorningOutfit::columns({k, a})), Ids({{"k", "a"}}));
    EXPECT_TRUE(MorningOutfit::columns({}).empty());

    auto hs = MorningOutfit::heights({t, a, s}, 300);
    ASSERT_EQ(hs.size(), 3u);
    // The three pieces share 300 minus 18 for the two gaps. Dividing 282 by 1 + 0.58 + 0.7 gives
    // about 123.7 for the top, 71.7 for the accessory and 86.6 for the shoes.
    EXPECT_NEAR(hs[0] + hs[1] + hs[2] + 18, 300, 1e-9);
    EXPECT_NEAR(hs[1] / hs[0], 0.58, 1e-9);
    EXPECT_NEAR(hs[2] / hs[0], 0.7, 1e-9);
    // A single piece has no gap and takes the full height.
    EXPECT_DOUBLE_EQ(MorningOutfit::heights({b}, 300)[0], 300);
    // Here the gaps alone exceed the available 5, and a plain subtraction would give negative
    // heights.
    for (double h : MorningOutfit::heights({t, a, s}, 5)) EXPECT_GT(h, 0);
}

TEST(MorningOutfit, PinMarkAndTaps) {
    std::vector<std::string> tapped;
    MorningOutfit view{{piece("t", Category::top, "Haut clair"), piece("b", Category::bottom, "Bas sombre")},
                       {"b"},
                       [&](const Garment& g) { tapped.push_back(g.id); }};
    ui::Node tree = view.body(350, 400);
    std::vector<const ui::Node*> buttons;
    // A `std::function` lets the lambda call itself. The collected pointers lead into `tree`,
    // which must stay alive and unchanged until the end of the test.
    std::function<void(const ui::Node&)> walk = [&](const ui::Node& n) {
        if (n.kind == ui::NodeKind::button) buttons.push_back(&n);
        for (const auto& c : n.children) walk(c);
    };
    walk(tree);
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[1]->mods.accessibility.label, "Bas sombre");
    EXPECT_EQ(buttons[1]->mods.accessibility.hint, "Voir la fiche de cette pièce");
    // Looks through the whole subtree, because the pin mark may sit at any depth inside the
    // button.
    std::function<bool(const ui::Node&)> hasPin = [&](const ui::Node& n) {
        auto* img = n.as<ui::ImageSpec>();
        if (img && img->name == "pin.fill") return true;
        return std::any_of(n.children.begin(), n.children.end(), hasPin);
    };
    EXPECT_FALSE(hasPin(*buttons[0]));
    EXPECT_TRUE(hasPin(*buttons[1]));
    // The actions are called directly, as no window or probe is involved. The recorded order shows
    // that each button reports its own garment.
    buttons[0]->as<ui::ButtonSpec>()->action();
    buttons[1]->as<ui::ButtonSpec>()->action();
    EXPECT_EQ(tapped, (std::vector<std::string>{"t", "b"}));
}

}  // namespace
}  // namespace brindlery::today::testing
