// The "Tenue" tab as the program builds it: the Today screen fed by the entry's day, pins and
// callbacks, with the design kit's views and the backup button of its welcome.

#include <cstdio>

#include "app_fixture.hpp"
#include "archive/archive_button.hpp"
#include "model/day_keys.hpp"
#include "planning/planning_service.hpp"
#include "platform/calendar/fake_calendar_store.hpp"
#include "platform/notifications/fake_notification_center.hpp"
#include "today/morning.hpp"

namespace brindlery::app::testing {
namespace {

using model::Category;
using model::Garment;

Garment piece(std::string id, Category category, std::string name) {
    Garment g;
    g.id = std::move(id);
    g.name = std::move(name);
    g.category = category;
    g.warmth = 2;
    g.formality = 2;
    g.color = "bleu";
    return g;
}

model::LibraryData wardrobe() {
    model::LibraryData d;
    d.garments = {piece("t1", Category::top, "Chemise blanche"), piece("t2", Category::top, "Polo marine"),
                  piece("b1", Category::bottom, "Pantalon gris"), piece("b2", Category::bottom, "Jean brut"),
                  piece("s1", Category::shoes, "Derbies noires")};
    return d;
}

class TodayTabTest : public AppTest {
protected:
    TodayTabTest() : calendar(&rt), planningService({rt, defaults, notifications, calendar}) {
        screens.today = todayScreen(rt, planningService);
    }
    ~TodayTabTest() override {
        // The screen refers to the planning service: it goes first.
        probe.reset();
        app.reset();
    }

    void writeLibrary(const model::LibraryData& data) {
        const std::string bytes = model::encodeLibrary(data);
        std::FILE* f = std::fopen((folder / std::string(model::Dressing::fileName)).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    // Whether a whole look of the wardrobe is on screen, by its garments' names.
    bool showsLookOf(const model::LibraryData& data) {
        int shown = 0;
        for (const auto& g : data.garments) shown += probe->exists(g.name);
        return shown >= 3;  // a top, a bottom and shoes
    }

    platform::notifications::FakeNotificationCenter notifications;
    platform::calendar::FakeCalendarStore calendar;
    planning::PlanningService planningService;
};

TEST_F(TodayTabTest, ShowsTheDayLooksAndFollowsTheDayMenu) {
    writeLibrary(wardrobe());
    BrindleryApp& entry = start(false);
    probe->advance(2);
    EXPECT_FALSE(probe->exists("tab-screen-0"));
    EXPECT_TRUE(probe->exists("choose-day"));
    EXPECT_TRUE(probe->shows("Aujourd’hui"));
    EXPECT_TRUE(showsLookOf(wardrobe()));
    EXPECT_TRUE(probe->unknownSymbols().empty()) << *probe->unknownSymbols().begin();

    // Another day from the menu: the entry's offset moves and empties the pins.
    entry.pinsBinding().set({"t1"});
    probe->settle();
    ASSERT_TRUE(probe->tap("day-2"));
    probe->advance(2);
    EXPECT_EQ(entry.offset(), 2);
    EXPECT_TRUE(entry.pins().empty());
    EXPECT_EQ(entry.tab(), 0);
    EXPECT_FALSE(probe->shows("Aujourd’hui"));
    EXPECT_TRUE(probe->shows("Jeudi"));  // two days after Tuesday
    EXPECT_TRUE(showsLookOf(wardrobe()));

    // The "Semaine" callback brings the same screen back on its day.
    entry.chooseDay(1);
    probe->advance(2);
    EXPECT_TRUE(probe->shows("Demain"));
    EXPECT_TRUE(showsLookOf(wardrobe()));
}

TEST_F(TodayTabTest, EmptyWardrobeWelcomesWithTheBackupImportAndOpensTheDressing) {
    BrindleryApp& entry = start(false);
    EXPECT_TRUE(probe->shows("Ta première tenue"));
    EXPECT_TRUE(probe->shows("Tout ce qui te va."));
    EXPECT_TRUE(probe->exists(std::string(archive::archive_text::importID)));
    // Nothing to export yet.
    EXPECT_FALSE(probe->shows(std::string(archive::archive_text::exportTitle)));
    EXPECT_TRUE(probe->unknownSymbols().empty()) << *probe->unknownSymbols().begin();

    ASSERT_TRUE(probe->tap("start-dressing"));
    probe->settle();
    EXPECT_EQ(entry.tab(), 1);
}

TEST_F(TodayTabTest, WelcomeOffersNoRestoreOnceTheLibraryHoldsAnything) {
    model::LibraryData data;
    model::DiscardedGarment gone;
    gone.piece = piece("x", Category::top, "Pull jeté");
    data.trash = std::vector<model::DiscardedGarment>{gone};
    writeLibrary(data);
    start(false);
    EXPECT_TRUE(probe->shows("Ta première tenue"));
    EXPECT_FALSE(probe->exists(std::string(archive::archive_text::importID)));
}

TEST_F(TodayTabTest, RendersAgainWhenTheStoresChange) {
    start(false);
    ASSERT_TRUE(probe->shows("Ta première tenue"));

    // The wardrobe store fills: no render is asked for by the test.
    dressing->change([](model::LibraryData& d) { d.garments = wardrobe().garments; });
    probe->advance(2);
    EXPECT_FALSE(probe->shows("Ta première tenue"));
    EXPECT_TRUE(probe->exists("choose-day"));
    EXPECT_TRUE(showsLookOf(wardrobe()));

    // The weather service's forecast changes the strip.
    const std::string before = probe->node("weather").mods.accessibility.label;
    auto choosing = weather->choose(weather::Place{"Lausanne", 46.52, 6.63});
    probe->advance(2);
    EXPECT_NE(probe->node("weather").mods.accessibility.label, before);
}

}  // namespace
}  // namespace brindlery::app::testing
