/*
 * Drives the weather sheet through a UI probe, with a WeatherService behind it and both running on
 * a virtual clock. The fixture supplies scripted place searches, a fixed forecast and a fake
 * location service, so the timing of typing, waiting and answers is the same in each run. A
 * fixture test calls open() first, because the service, panel and probe are null until then. It
 * then acts through the probe and checks the panel's fields, the texts on show, the recorded
 * searches and the bound manual forecast. The label test at the end needs none of this and calls
 * its function directly.
 */
#include <stdlib.h>

#include <deque>
#include <filesystem>

#include <gtest/gtest.h>

#include "platform/dates/format.hpp"
#include "platform/location/fake_location.hpp"
#include "ui/probe.hpp"
#include "weather/weather_issue.hpp"
#include "weather/weather_panel.hpp"

namespace brindlery::weather {
namespace {

namespace dates = platform::dates;
namespace rtm = platform::runtime;
using namespace std::chrono_literals;

// One scripted answer of the place search: places or a failure, after a delay on the virtual clock.
struct Found {
    // Without a value the search throws; an empty list is a search that succeeded and found no
    // place.
    std::optional<std::vector<Place>> places;
    rtm::Duration delay = 1s;
};

class WeatherPanelTest : public ::testing::Test {
protected:
    // The device time zone and the clock are replaced while the fixture lives, so "today" is 10
    // June 2025 in Zurich on whatever machine the test runs. The defaults and the location fake
    // hand their work to rt as posted jobs.
    WeatherPanelTest()
        : folder_(makeFolder()),
          rt(options()),
          zone_(dates::TimeZone::named("Europe/Zurich")),
          scopedZone_(zone_),
          clockHook_([this] { return dates::Date::fromTimePoint(rt.clock().wallNow()); }),
          defaults(folder_ / "defaults.json", [this](auto job) { rt.post(std::move(job)); }),
          locations([this](auto job) { rt.post(std::move(job)); }) {}

    // Takes things down from the outside in: the probe was built on the panel, the panel on the
    // service. The runtime is drained while the defaults and the location fake still exist, so
    // jobs already posted don't meet destroyed members. An error on removing the folder is
    // ignored, as a destructor must not throw.
    ~WeatherPanelTest() override {
        probe.reset();
        panel.reset();
        service.reset();
        rt.runUntilIdle();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static rtm::RuntimeOptions options() {
        auto o = rtm::RuntimeOptions::manualMode();
        o.wallStart = rtm::WallTime(std::chrono::seconds(1749535200));  // 2025-06-10 08:00 in Zurich
        return o;
    }
    static std::filesystem::path makeFolder() {
        // mkdtemp overwrites the X characters in place, so it needs a writable buffer; afterwards
        // the same string holds the path of the new folder.
        std::string pattern = (std::filesystem::temp_directory_path() / "panel-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        return pattern;
    }
    dates::Date now() { return dates::Date::fromTimePoint(rt.clock().wallNow()); }

    // The sheet for today, with the forecasts of a snapshot updated an hour ago.
    ui::Probe& open(Days days = {{20250610, {-2.5, 2.5, 40, 12.5, 2}}}) {
        // The snapshot has to be in the defaults before the service is built, because the service
        // restores its place and days from there when it starts.
        Snapshot s{WeatherService::defaultPlace(), now().addingSeconds(-3600), std::move(days)};
        defaults.set(WeatherService::snapshotKey, bytesOf(s.encode()));
        service = std::make_unique<WeatherService>(
            rt, defaults,
            [this](Place) -> rtm::Task<Days> {
                // A refresh keeps the service busy for this long, 2 s unless a test changes it.
                co_await rt.sleep(forecastDelay);
                co_return Days{{20250610, {10, 20, 0, 5, 0}}};
            },
            locations.factory());
        panel = std::make_unique<WeatherPanel>(
            *service, rt,
            [this](std::string text) -> rtm::Task<std::vector<Place>> {
                // Recorded before the wait, so a test can see a request that has started but has
                // no answer yet.
                asked.push_back(text);
                // The answer leaves the script before the wait, so overlapping requests get theirs
                // in the order they started. With nothing scripted, the search finds no places
                // after 1 s.
                Found f = found.empty() ? Found{std::vector<Place>{}} : found.front();
                if (!found.empty()) found.pop_front();
                co_await rt.sleep(f.delay);
                if (!f.places) throw WeatherError(WeatherIssue::badServerResponse);
                co_return *f.places;
            },
            now(), ui::Binding<std::optional<model::Forecast>>::to(manual));
        probe = std::make_unique<ui::Probe>(*panel, rt);
        probe->settle();
        return *probe;
    }

    std::filesystem::path folder_;
    // Declared ahead of the clock hook, the defaults and the location fake, whose callbacks use
    // it: members are destroyed in reverse order, so the runtime outlives them.
    rtm::Runtime rt;
    dates::TimeZone zone_;
    dates::ScopedDeviceTimeZone scopedZone_;
    dates::ScopedClockHook clockHook_;
    platform::defaults::UserDefaults defaults;
    platform::location::FakeLocationService locations;
    rtm::Duration forecastDelay = 2s;
    std::deque<Found> found;
    std::vector<std::string> asked;
    // The panel writes here through its binding; an empty value means that no manual conditions
    // are applied.
    std::optional<model::Forecast> manual;
    std::unique_ptr<WeatherService> service;
    std::unique_ptr<WeatherPanel> panel;
    std::unique_ptr<ui::Probe> probe;
};

const Place lausanne{"Lausanne · Vaud · CH", 46.516, 6.63282};

TEST_F(WeatherPanelTest, ShortQueriesSendNothing) {
    auto& p = open();
    // Blanks around the text don't count, and length is measured in characters: "é" takes two
    // bytes in UTF-8 but is still too short.
    for (const char* text : {"   ", " a ", "é"}) {
        p.type("weather.search", text);
        p.advance(1);
        EXPECT_FALSE(panel->searching) << text;
        EXPECT_TRUE(panel->matches.empty());
        EXPECT_FALSE(panel->searchNote);
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(WeatherPanelTest, OneRequestAfterThePauseAndCountryNamesInFrench) {
    auto& p = open();
    found.push_back({std::vector<Place>{lausanne, {"Lausen · Bâle-Campagne · CH", 47.47, 7.76}}});
    // Each key restarts the pause. Four steps of 0.2 s make 0.8 s in all, yet only 0.2 s have
    // passed since the last one, so nothing has been sent. The next 0.3 s bring that to 0.5 s and
    // the request goes out with the final text.
    for (const char* text : {"La", "Lau", "Laus", "Lausanne"}) {
        p.type("weather.search", text);
        p.advance(0.2);
    }
    // The panel already counts as searching during the pause, before the request exists.
    EXPECT_TRUE(panel->searching);
    EXPECT_TRUE(asked.empty());
    p.advance(0.3);
    EXPECT_EQ(asked, std::vector<std::string>{"Lausanne"});
    p.advance(1);
    EXPECT_FALSE(panel->searching);
    ASSERT_EQ(panel->matches.size(), 2u);
    EXPECT_TRUE(p.shows("Lausanne · Vaud · Suisse"));

    // Choosing empties the field, the list and the note; the service then makes it the place.
    EXPECT_TRUE(p.tap("Lausanne · Vaud · Suisse"));
    EXPECT_EQ(panel->query, "");
    EXPECT_TRUE(panel->matches.empty());
    EXPECT_FALSE(panel->typing);
    p.advance(3);
    EXPECT_EQ(service->place(), lausanne);
    EXPECT_TRUE(p.shows("Lausanne · Vaud · CH"));  // the title block shows the stored name
    // Emptying the field by choosing a place must not set off another search.
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(WeatherPanelTest, AnswerForAnOlderTextIsDropped) {
    auto& p = open();
    // The first request starts at 0.5 s and would answer at 2.5 s; the second starts by 1 s and
    // answers by 2 s. The older answer would therefore come last and put Lausanne back in the list
    // if the panel accepted it.
    found.push_back({std::vector<Place>{lausanne}, 2s});
    found.push_back({std::vector<Place>{}, 1s});
    p.type("weather.search", "Lausanne");
    p.advance(0.5);  // the request runs
    p.type("weather.search", "Lausanne x");
    p.advance(5);
    EXPECT_EQ(asked, (std::vector<std::string>{"Lausanne", "Lausanne x"}));
    EXPECT_TRUE(panel->matches.empty());
    EXPECT_EQ(panel->searchNote, std::string(panel_text::noCity));
    EXPECT_TRUE(p.shows(std::string(panel_text::noCity)));
}

TEST_F(WeatherPanelTest, FailedSearchShowsItsNoteAndClearingEmptiesIt) {
    auto& p = open();
    found.push_back({std::nullopt});
    p.type("weather.search", "Genève");
    // Long enough for the pause of at most 0.5 s and the 1 s delay of the scripted failure.
    p.advance(2);
    EXPECT_EQ(panel->searchNote, std::string(panel_text::searchFailed));
    EXPECT_FALSE(panel->searching);
    EXPECT_TRUE(p.tap("Effacer la recherche"));
    EXPECT_FALSE(panel->searchNote);
    EXPECT_FALSE(p.exists("Effacer la recherche"));
}

TEST_F(WeatherPanelTest, DetailsRoundHalvesAwayFromZero) {
    auto& p = open();
    // -2.5 becomes -3 and 2.5 becomes 3, and the wind of 12.5 becomes 13. Rounding halves to even
    // would give -2, 2 and 12.
    EXPECT_TRUE(p.shows("-3 à 3 °C"));
    EXPECT_TRUE(p.exists("Ressenti de -3 à 3 degrés"));
    EXPECT_TRUE(p.shows("Vent 13 km/h"));
    EXPECT_TRUE(p.shows("Pluie 40 %"));
    EXPECT_TRUE(p.shows("Nuageux"));
    EXPECT_TRUE(p.shows("Prévisions"));
    EXPECT_TRUE(p.shows("Régler la météo pour ce jour"));
    EXPECT_FALSE(p.exists("weather.manual"));
    const auto texts = p.texts();
    const bool updated = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        // rfind with position 0 can only match at the start, so this is a prefix test; the date
        // and time that follow are left open.
        return t.rfind("Dernière mise à jour le ", 0) == 0;
    });
    EXPECT_TRUE(updated);
}

TEST_F(WeatherPanelTest, WithoutAForecastForTheDayNoLastUpdateLine) {
    // The snapshot holds only 11 June while the sheet shows the 10th. The service has an update
    // time, but the sheet must not show it for a day without a forecast.
    auto& p = open(Days{{20250611, {1, 2, 3, 4, 0}}});
    EXPECT_TRUE(p.shows("Aucune prévision complète pour ce jour."));
    for (const auto& t : p.texts()) EXPECT_EQ(t.rfind("Dernière mise à jour", 0), std::string::npos) << t;
}

TEST_F(WeatherPanelTest, BusyServiceShowsProgressAndDisablesThePosition) {
    auto& p = open();
    // The typed text serves as a marker: a tap on the disabled button leaves it alone, while the
    // tap that works after the refresh clears it.
    p.type("weather.search", "Gen");
    EXPECT_TRUE(p.tap("Actualiser la météo"));
    EXPECT_TRUE(service->busy());
    EXPECT_TRUE(p.exists("Actualisation en cours"));
    EXPECT_FALSE(p.tap("Utiliser ma position une fois"));
    EXPECT_EQ(panel->query, "Gen");
    p.advance(3);
    EXPECT_FALSE(service->busy());
    EXPECT_TRUE(p.tap("Utiliser ma position une fois"));
    EXPECT_EQ(panel->query, "");
}

TEST_F(WeatherPanelTest, ManualConditionsThroughTheFormAndBack) {
    auto& p = open();
    EXPECT_TRUE(p.tap("weather.manualForm"));
    EXPECT_TRUE(p.shows(panel->day()));
    EXPECT_EQ(panel->form->low, "-3");  // filled from the service's forecast
    EXPECT_EQ(panel->form->code, 2);
    p.type("manual.high", "8");
    EXPECT_TRUE(p.tap("Appliquer à cette journée"));
    ASSERT_TRUE(manual);
    // Only the high was typed. The other values come from the form's rounded texts, so the low is
    // -3 rather than -2.5 and the wind 13 rather than 12.5.
    EXPECT_EQ(*manual, (model::Forecast{-3, 8, 40, 13, 2}));
    // Back on the sheet: both cards, the service's one titled as not applied.
    EXPECT_TRUE(p.exists("weather.manual"));
    EXPECT_TRUE(p.shows("-3 à 8 °C"));
    EXPECT_TRUE(p.shows("-3 à 3 °C"));
    EXPECT_TRUE(p.shows("Prévisions non appliquées"));
    EXPECT_TRUE(p.shows("Modifier les conditions"));

    EXPECT_TRUE(p.tap("weather.manualForm"));
    EXPECT_EQ(panel->form->high, "8");  // the manual conditions fill the form now
    // Going back without applying leaves the manual conditions in force, so the button that
    // removes them is still there to tap.
    EXPECT_TRUE(p.tap("navigation.back"));
    EXPECT_TRUE(p.tap("Revenir à la météo automatique"));
    EXPECT_FALSE(manual);
    EXPECT_FALSE(p.exists("weather.manual"));
}

TEST(LocationLabelTest, TrailingCountryCodesOnly) {
    struct Case {
        const char* name;
        const char* shown;
    };
    // The first entry names its type so that the list's element type can be deduced; the others
    // may then be plain braces. A code is replaced only when it follows a separator, has two
    // letters and is a known country: "CH" alone, "C", "CHE" and "QQ" stay as they are.
    for (const Case c : {Case{"Genève · Genève · CH", "Genève · Genève · Suisse"}, {"Paris · FR", "Paris · France"},
                         {"Ma position", "Ma position"}, {"CH", "CH"}, {"Ville · Région · C", "Ville · Région · C"},
                         {"Ville · Région · CHE", "Ville · Région · CHE"}, {"Ville · QQ", "Ville · QQ"}}) {
        EXPECT_EQ(WeatherPanel::locationLabel({c.name, 0, 0}), c.shown);
    }
}

}  // namespace
}  // namespace brindlery::weather
