/*
 * Runs the whole entry through the probe and checks what the user sees, what the neighbours are
 * told and which state the app keeps. Most tests call start(), change a preference, the scene
 * phase, the clock or a binding, let the probe settle, and then read the app and the call log. The
 * start-up calls land in the same log, so tests about later events clear it first. Forecast
 * fetches are counted apart, in forecastCalls.
 */
#include <fstream>

#include "app_fixture.hpp"
#include "design/controls.hpp"
#include "model/day_keys.hpp"

namespace brindlery::app::testing {
namespace {

using namespace std::chrono_literals;

// Depth first, parent before children, so the first match in reading order wins; null when there
// is none. The pointer leads into the given tree and must not be kept past a new render.
const ui::Node* findKind(const ui::Node& n, ui::NodeKind kind) {
    if (n.kind == kind) return &n;
    for (const auto& c : n.children)
        if (const auto* f = findKind(c, kind)) return f;
    return nullptr;
}

TEST_F(AppTest, FiveTabsWithLabelsIconsAndEmptyScreensUntilTheirScreensExist) {
    start(false);
    const ui::Node* tabs = findKind(probe->window().tree(), ui::NodeKind::tabView);
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->children.size(), 5u);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Tenue", "sparkles"}, {"Dressing", "hanger"}, {"Semaine", "calendar"}, {"Carnet", "bookmark"}, {"Amis", "person.2"}};
    for (int i = 0; i < 5; ++i) {
        const auto* spec = tabs->children[i].as<ui::TabSpec>();
        ASSERT_NE(spec, nullptr);
        EXPECT_EQ(tabs->children[i].text, expected[i].first);
        EXPECT_EQ(spec->systemImage, expected[i].second);
        EXPECT_EQ(spec->tag, i);
    }
    // Only the selected tab has its screen in the tree, which the tap on "Semaine" below confirms
    // from both sides.
    EXPECT_TRUE(probe->exists("tab-screen-0"));
    EXPECT_TRUE(probe->unknownSymbols().empty());

    EXPECT_TRUE(probe->tap("Semaine"));
    EXPECT_EQ(app->tab(), 2);
    EXPECT_TRUE(probe->exists("tab-screen-2"));
    EXPECT_FALSE(probe->exists("tab-screen-0"));
}

TEST_F(AppTest, ThemeValuesGiveTheColourScheme) {
    // The system is dark, so "follows the system" shows as dark.
    start(false);
    probe->window().environment().systemColorScheme = ui::ColorScheme::dark;
    // With a dark system, 0 and 2 both show dark, while 1 and the out-of-range values 3 and -1
    // show light. An unknown value therefore does not fall back to following the system.
    const std::vector<std::pair<int, ui::ColorScheme>> cases{
        {0, ui::ColorScheme::dark}, {1, ui::ColorScheme::light}, {2, ui::ColorScheme::dark},
        {3, ui::ColorScheme::light}, {-1, ui::ColorScheme::light}};
    for (const auto& [theme, scheme] : cases) {
        defaults.set(design::themeKey, static_cast<std::int64_t>(theme));
        // Preference observers are posted to the runtime, so they must run before the probe
        // settles or the old theme would still be on screen.
        rt.runUntilIdle();  // the setting's observers
        probe->settle();
        EXPECT_EQ(probe->node("tab-screen-0").scheme, scheme) << "Morvel.mode " << theme;
    }
}

TEST_F(AppTest, StartUpRewritesOnlyTheExactFormerStudioName) {
    const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> cases{
        {"mac", "local"}, {"Mac", "Mac"}, {"local", "local"}, {std::nullopt, std::nullopt}};
    // The entry is started again for each case over the same preferences, which is why the absent
    // case has to remove the key left by the one before.
    for (const auto& [stored, after] : cases) {
        if (stored) defaults.set(studioServiceKey, *stored);
        else defaults.remove(studioServiceKey);
        start(false);
        // Only "mac" becomes "local". "Mac" differs in case and stays, and an absent key stays
        // absent instead of gaining a default.
        EXPECT_EQ(defaults.get<std::string>(studioServiceKey).value, after) << stored.value_or("(absent)");
    }
}

TEST_F(AppTest, StartUpTellsTheNeighboursAndWaitsForOneWeatherRefresh) {
    start();
    // The circle is missing from the list because its tab is not the selected one at start-up.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"account.refresh", "planning.attach", "discovery.attach"}));
    EXPECT_EQ(forecastCalls, 1);
    EXPECT_TRUE(weather->updatedAt().has_value());
}

TEST_F(AppTest, PendingMailSignInResumesOnlyWithoutASession) {
    // Marks the first run as done, so a cover seen in this test can only come from the pending
    // mail sign-in.
    defaults.set(hasEnteredKey, true);
    account.pending = "léa@example.ch";
    account.signedIn = true;
    start();
    EXPECT_TRUE(app->accountChecked());
    EXPECT_FALSE(app->resumeMail());
    EXPECT_TRUE(probe->presentations().empty());

    // The second start reuses the same preferences and the same pending address; only the session
    // differs.
    account.signedIn = false;
    start();
    EXPECT_TRUE(app->resumeMail());
    ASSERT_EQ(probe->presentations().size(), 1u);
    EXPECT_EQ(probe->top()->kind, ui::PresentationKind::fullScreenCover);
    EXPECT_FALSE(probe->dismiss()) << "the account screen cannot be swiped away";
    // Runs the callback given to welcome(), which ends the resume and closes the cover.
    EXPECT_TRUE(probe->tap("Continuer sans compte"));
    EXPECT_FALSE(app->resumeMail());
    EXPECT_TRUE(app->hasEntered());
    EXPECT_TRUE(probe->presentations().empty());
}

TEST_F(AppTest, FirstRunCoverGoesWhenTheAccountSignsIn) {
    // No entered flag and no session: this is the state that brings up the first-run cover.
    start();
    EXPECT_TRUE(app->coverShown());
    account.signedIn = true;
    // signedIn is a plain field, so the app notices the change only when it renders again.
    probe->window().invalidate();
    probe->settle();
    EXPECT_TRUE(app->hasEntered());
    EXPECT_TRUE(probe->presentations().empty());
}

TEST_F(AppTest, LinksAreRoutedByExactHostAndPath) {
    const std::string s = "ulvar-dressing-share-16:";
    // User info, port, query and fragment do not count, so "user@auth:80" is still host "auth". A
    // trailing slash, another letter case or a missing "//" breaks the match, and whatever does
    // not match, the empty string included, goes to the shortcuts.
    const std::vector<std::pair<std::string, LinkRoute>> cases{
        {s + "//auth/callback?code=1#x", LinkRoute::account},
        {s + "//user@auth:80/callback", LinkRoute::account},
        {s + "//auth/callback/", LinkRoute::shortcuts},
        {s + "//AUTH/callback", LinkRoute::shortcuts},
        {s + "//auth/Callback", LinkRoute::shortcuts},
        {s + "auth/callback", LinkRoute::shortcuts},
        {s + "//shortcut-result?x=1", LinkRoute::shortcuts},
        {"", LinkRoute::shortcuts},
    };
    for (const auto& [url, route] : cases) EXPECT_EQ(routeOf(url), route) << url;

    start();
    // Drops the start-up calls, so that the list below holds the two links alone.
    log.calls.clear();
    probe->openURL(s + "//auth/callback?code=1");
    probe->openURL(s + "//auth/callback/");
    EXPECT_EQ(log.calls, (std::vector<std::string>{"account.receive " + s + "//auth/callback?code=1",
                                                   "shortcuts.receive " + s + "//auth/callback/"}));
}

TEST_F(AppTest, ActivationRefreshesWeatherOnlyWhenOlderThanAnHour) {
    start(false);
    ASSERT_EQ(forecastCalls, 1);
    // Leaves the active phase first, so that the next step is a real activation.
    setPhase(ui::ScenePhase::background);
    rt.advance(3600s);
    setPhase(ui::ScenePhase::active);
    EXPECT_EQ(forecastCalls, 1) << "exactly 3600 s old is still fresh";

    setPhase(ui::ScenePhase::background);
    // The activation before fetched nothing, so the age still counts from start-up: 3600 + 1 =
    // 3601 seconds.
    rt.advance(1s);
    setPhase(ui::ScenePhase::active);
    EXPECT_EQ(forecastCalls, 2) << "3601 s old is refreshed";
}

TEST_F(AppTest, ActivationCallsInOrderAndTouchesTheCircleOnlyOnItsTab) {
    start();
    log.calls.clear();
    // Going inactive on its own tells the neighbours nothing; only the background counts as
    // leaving.
    setPhase(ui::ScenePhase::inactive);
    EXPECT_TRUE(log.calls.empty());
    setPhase(ui::ScenePhase::background);
    EXPECT_EQ(log.calls, std::vector<std::string>{"discovery.leaving"});

    log.calls.clear();
    setPhase(ui::ScenePhase::active);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"account.refresh", "discovery.foreground", "planning.refresh"}));

    defaults.set(hasEnteredKey, true);
    account.signedIn = true;
    app->tabBinding().set(circleTab);
    probe->settle();
    EXPECT_EQ(log.count("circle.run"), 1u) << "selecting Amis re-reads the circle";
    setPhase(ui::ScenePhase::background);
    // Removes the circle.run of the tab selection and the discovery.leaving of the background
    // step, leaving just the calls of the activation.
    log.calls.clear();
    setPhase(ui::ScenePhase::active);
    // Same order as before, with the circle placed right after the account refresh.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"account.refresh", "circle.run", "discovery.foreground",
                                                   "planning.refresh"}));
}

TEST_F(AppTest, TabCallbacksSetPinsAndTheDay) {
    start(false);
    app->chooseDay(3);
    probe->settle();
    EXPECT_EQ(app->offset(), 3);
    app->useGarment("G1");
    probe->settle();
    EXPECT_EQ(app->tab(), 0);
    EXPECT_EQ(app->offset(), 3) << "pins from the wardrobe keep the day";
    EXPECT_EQ(app->pins(), std::set<std::string>{"G1"});
    // Pins are a set, so the repeated "A" is kept once, and the new pieces replace "G1" instead of
    // joining it.
    app->usePieces({"A", "B", "A"});
    probe->settle();
    EXPECT_EQ(app->pins(), (std::set<std::string>{"A", "B"}));
    // Moving from 3 to 4 is a real change of day, unlike useGarment() above, which leaves the
    // offset alone.
    app->offsetBinding().set(4);
    probe->settle();
    EXPECT_TRUE(app->pins().empty()) << "another day drops the pins";
    app->startDressing();
    EXPECT_EQ(app->tab(), 1);
    // Tuesday the 10th plus the offset of 4 gives the 14th.
    EXPECT_EQ(model::dayKey(app->shownDay()), "2025-06-14");
}

TEST_F(AppTest, ReminderDayOpensTodayToSixDaysAheadAndAlwaysClearsTheHolder) {
    start(false);
    // Offsets 0 to 6 are accepted: the 16th is 6 days ahead and opens, the 17th is 7 ahead and is
    // refused. A past day and text that is no date are refused as well.
    const std::vector<std::pair<std::string, std::optional<int>>> cases{
        {"2025-06-10", 0}, {"2025-06-16", 6}, {"2025-06-17", std::nullopt}, {"2025-06-09", std::nullopt},
        {"demain", std::nullopt}};
    for (const auto& [day, offset] : cases) {
        app->chooseDay(2);
        app->tabBinding().set(3);
        // The pins are set only after this settles, because the change of day would otherwise
        // empty them.
        probe->settle();
        app->pinsBinding().set({"P"});
        probe->settle();
        plan.day = day;
        probe->settle();
        // The holder is emptied for refused days too, so a bad value does not linger there.
        EXPECT_FALSE(plan.day.get().has_value()) << day;
        if (offset) {
            EXPECT_EQ(app->tab(), 0) << day;
            EXPECT_EQ(app->offset(), *offset) << day;
            EXPECT_TRUE(app->pins().empty()) << day;
        } else {
            // A refused day leaves the tab, the offset and the pins exactly as the round set them
            // up.
            EXPECT_EQ(app->tab(), 3) << day;
            EXPECT_EQ(app->offset(), 2) << day;
            EXPECT_EQ(app->pins(), std::set<std::string>{"P"}) << day;
        }
    }
}

TEST_F(AppTest, ReminderTappedBeforeTheEntryStartedIsOpened) {
    // Written before the app exists, so the entry has to read the holder at start-up and cannot
    // rely on a change alone. The 12th is two days after the 10th.
    plan.day = "2025-06-12";
    start(false);
    EXPECT_EQ(app->offset(), 2);
    EXPECT_FALSE(plan.day.get().has_value());
}

TEST_F(AppTest, DayChangeRollsTheShownDayBackToTodayAndRefreshes) {
    start();
    app->chooseDay(3);
    probe->settle();
    app->pinsBinding().set({"P"});
    probe->settle();
    log.calls.clear();

    // The same day: nothing moves, planning and weather still refresh.
    rt.dayChange().trigger();
    probe->settle();
    EXPECT_EQ(app->offset(), 3);
    EXPECT_EQ(app->pins(), std::set<std::string>{"P"});
    EXPECT_EQ(log.count("planning.refresh"), 1u);
    // One fetch at start-up and one from the trigger: a day change refreshes the weather even
    // though the forecast is not an hour old.
    EXPECT_EQ(forecastCalls, 2);

    // Moving the wall clock does not announce a new day by itself; the trigger on the next line
    // does.
    rt.virtualClock().setWallTime(rt.clock().wallNow() + 24h);
    rt.dayChange().trigger();
    probe->settle();
    // The shown day goes back to today. The old offset of 3 is not turned into 2 to keep the same
    // date.
    EXPECT_EQ(app->offset(), 0);
    EXPECT_TRUE(app->pins().empty());
    EXPECT_EQ(model::dayKey(app->today()), "2025-06-11");
    EXPECT_EQ(log.count("planning.refresh"), 2u);
    EXPECT_EQ(forecastCalls, 3);
    EXPECT_EQ(log.count("circle.run"), 0u);
}

TEST_F(AppTest, StoreAlertShowsUnderTheDisplayNameAndFermerClearsIt) {
    {
        // The inner scope closes the stream, so the broken text is on disk before the store reads
        // it.
        std::ofstream broken(folder / "brindlery.json");
        broken << "{ pas du json";
    }
    // Opened before start(), which then keeps this store along with its alert.
    dressing = std::make_unique<model::Dressing>(folder);
    ASSERT_TRUE(dressing->alert().has_value());
    // Copied, because "Fermer" clears the alert the text comes from.
    const std::string text = *dressing->alert();
    start(false);
    ASSERT_NE(probe->top(), nullptr);
    EXPECT_EQ(probe->top()->kind, ui::PresentationKind::alert);
    EXPECT_TRUE(probe->shows("Ulvar!"));
    EXPECT_TRUE(probe->shows(text));
    EXPECT_TRUE(probe->tap("Fermer"));
    EXPECT_FALSE(dressing->alert().has_value());
    EXPECT_TRUE(probe->presentations().empty());
}

}  // namespace
}  // namespace brindlery::app::testing
