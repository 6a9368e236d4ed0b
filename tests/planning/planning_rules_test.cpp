/*
 * Checks the pure rules that turn a day's events, forecast and clothes into an evening message,
 * and that decide which messages to schedule. The small rules come first: style from an event
 * title, the strongest of several styles, weather words and piece names. The Recommendation tests
 * combine them, starting from one valid input and changing a single aspect each time. The schedule
 * test then feeds finished messages in with what was fired, pending and delivered before.
 * Everything is passed in as arguments, so no runtime or store is needed.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "planning/planning_rules.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::planning {
namespace {

namespace dates = platform::dates;
using model::Category;
using model::Forecast;
using model::Garment;

Garment piece(std::string id, Category category, std::string name, std::int64_t warmth = 1, std::int64_t formality = 1) {
    Garment g;
    g.id = std::move(id);
    g.category = category;
    g.name = std::move(name);
    g.warmth = warmth;
    g.formality = formality;
    return g;
}

TEST(EventStyle, ReadsFoldedWholeWordsWithCancellationsAndPrecedence) {
    struct Case {
        const char* title;
        std::optional<Occasion> style;
    };
    // Accents and case are folded and only whole words count, so "CÉRÉMONIE" matches but
    // "Basketball" does not. A cancellation or postponement word overrides any style. With several
    // matches the stronger wins: "Match de foot avec clients" is office, not sport, and a gala
    // with a réunion is smart.
    const Case cases[] = {
        {"Déjeuner client", Occasion::office},
        {"Soirée cocktail", Occasion::smart},
        {"Match de foot avec clients", Occasion::office},
        {"Réunion annulée", std::nullopt},
        {"Match reporté", std::nullopt},
        {"Cancelled: Board meeting", std::nullopt},
        {"Board meeting", Occasion::office},
        {"Basketball", std::nullopt},
        {"week-end", std::nullopt},
        {"Pique-nique", Occasion::casual},
        {"12:30 — 14:00 !!", std::nullopt},
        {"", std::nullopt},
        {"CÉRÉMONIE (mairie)", Occasion::smart},
        {"Padel/Tennis", Occasion::sport},
        {"Gala de l’opéra, réunion", Occasion::smart},
    };
    for (const auto& c : cases) EXPECT_EQ(PlanningRules::eventStyle(c.title), c.style) << c.title;
}

TEST(Strongest, FollowsTheTableOrder) {
    // Rank decides, not position: the winner is listed first here and second in the next line.
    EXPECT_EQ(PlanningRules::strongest({Occasion::sport, Occasion::casual}), Occasion::sport);
    EXPECT_EQ(PlanningRules::strongest({Occasion::office, Occasion::smart}), Occasion::smart);
    EXPECT_EQ(PlanningRules::strongest({Occasion::casual}), Occasion::casual);
    EXPECT_EQ(PlanningRules::strongest({}), std::nullopt);
}

TEST(WeatherWords, TemperaturesPrecipitationWindAndPlanned) {
    struct Case {
        Forecast f;
        bool planned;
        std::vector<std::string> words;
    };
    // Values are low, high, rain share, wind and sky code. Temperatures are sorted and rounded
    // with halves away from zero, so -2.5 becomes -3, while -0.4 prints as 0 without a sign. Rain
    // is named from 25 up and wind from 30 up, as the pairs 24/25 and 29.9/30 show. Sky code 61
    // gives "pluie" even at 0, but then without a percentage. Snow and storm replace the rain
    // words, and rain of 40 displaces the sun.
    const Case cases[] = {
        {{12.5, 17.4, 0, 5, 1}, false, {"13 à 17 °C"}},
        {{18, 12, 0, 5, 1}, false, {"12 à 18 °C"}},
        {{-0.4, -2.5, 0, 0, 1}, false, {"-3 à 0 °C"}},
        {{10, 15, 24, 0, 3}, false, {"10 à 15 °C"}},
        {{10, 15, 25, 0, 3}, false, {"10 à 15 °C", "pluie 25 %"}},
        {{10, 15, 0, 0, 61}, false, {"10 à 15 °C", "pluie"}},
        {{10, 15, 60, 0, 81}, false, {"10 à 15 °C", "pluie 60 %"}},
        {{10, 15, 10, 0, 0}, false, {"10 à 15 °C", "soleil"}},
        {{10, 15, 40, 0, 0}, false, {"10 à 15 °C", "pluie 40 %"}},
        {{-2, 1, 90, 0, 73}, false, {"-2 à 1 °C", "neige"}},
        {{20, 25, 90, 0, 95}, false, {"20 à 25 °C", "orage"}},
        {{10, 15, 0, 29.9, 2}, false, {"10 à 15 °C"}},
        {{10, 15, 0, 30, 2}, true, {"10 à 15 °C", "vent fort", "tenue prévue"}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlanningRules::weatherWords(c.f, c.planned), c.words);
}

TEST(PieceName, CollapsesSpacesCutsLongNamesAndFallsBackToTheLabel) {
    EXPECT_EQ(PlanningRules::pieceName(piece("a", Category::top, "  Chemise   en\tlin  ")), "Chemise en lin");
    // The limit is 30 characters including the ellipsis: 31 letters are cut to 29 plus "…", while
    // exactly 30 stay whole.
    EXPECT_EQ(PlanningRules::pieceName(piece("a", Category::top, std::string(31, 'x'))), std::string(29, 'x') + "…");
    EXPECT_EQ(PlanningRules::pieceName(piece("a", Category::top, std::string(30, 'x'))), std::string(30, 'x'));
    // Characters, not bytes: thirty accented letters stay whole.
    std::string accents;
    for (int i = 0; i < 30; ++i) accents += "é";
    EXPECT_EQ(PlanningRules::pieceName(piece("a", Category::top, accents)), accents);
    // A name made only of whitespace collapses to nothing, so the category label stands in.
    EXPECT_EQ(PlanningRules::pieceName(piece("a", Category::outerwear, " \n ")), "Veste ou manteau");
}

class Recommendation : public ::testing::Test {
protected:
    Recommendation() : zone_(dates::TimeZone::named("Europe/Zurich")) {}

    PlanningRules::Input input() const {
        PlanningRules::Input in;
        in.date = *dates::makeDate({2025, 3, 14, 0, 0, 0, 0}, dates::TimeZone::named("Europe/Zurich"));
        in.dayKey = "2025-03-14";
        // Two hours before midnight is 22:00 on 13 March, which is why the title can say "Demain"
        // for the 14th.
        in.fire = in.date.addingSeconds(-7200);
        in.weather = {12, 18, 10, 10, 0};
        in.occasion = Occasion::office;
        return in;
    }

    std::vector<Garment> wardrobe() const {
        return {piece("t", Category::top, "Chemise blanche", 1, 2), piece("b", Category::bottom, "Pantalon marine", 1, 2),
                piece("s", Category::shoes, "Derbies", 1, 2)};
    }

    dates::ScopedDeviceTimeZone zone_;
    const engine::Accords& styling = engine::Accords::empty();
};

TEST_F(Recommendation, PlannedOutfitNamesItsPiecesInCategoryOrder) {
    auto in = input();
    // The pieces are deliberately out of order. The body lists top, bottom, knit and shoes, takes
    // the first of the two tops and leaves out the belt.
    in.planned = {piece("s", Category::shoes, "Baskets"), piece("k", Category::knit, "Pull"),
                  piece("b", Category::bottom, "Jean"), piece("t", Category::top, "T-shirt"),
                  piece("t2", Category::top, "Autre haut"), piece("a", Category::accessory, "Ceinture")};
    auto m = PlanningRules::recommendation(in, {}, styling);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->target, "2025-03-14");
    EXPECT_EQ(m->fire, in.fire);
    EXPECT_EQ(m->title, "Demain, vendredi 14 mars · Bureau");
    EXPECT_EQ(m->body, "12 à 18 °C · soleil · tenue prévue\nT-shirt · Jean · Pull · Baskets");
}

TEST_F(Recommendation, PlannedOutfitWithoutShoesGivesNothingAndDoesNotFallBack) {
    auto in = input();
    // The wardrobe passed below could make a full outfit, so an empty result proves that an
    // incomplete plan is not replaced by a suggestion.
    in.planned = {piece("o", Category::onePiece, "Robe")};
    EXPECT_EQ(PlanningRules::recommendation(in, wardrobe(), styling), std::nullopt);
}

TEST_F(Recommendation, UnavailablePlannedPieceFallsBackToTheEngine) {
    auto in = input();
    auto gone = piece("x", Category::onePiece, "Robe");
    // One unavailable piece voids the whole plan: the sandals are still available, yet they do not
    // appear in the suggested outfit either.
    gone.available = false;
    in.planned = {gone, piece("y", Category::shoes, "Sandales")};
    auto m = PlanningRules::recommendation(in, wardrobe(), styling);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->body.find("tenue prévue"), std::string::npos);
    // The body has two lines, weather then pieces; this takes what follows the line break.
    EXPECT_EQ(m->body.substr(m->body.find('\n') + 1), "Chemise blanche · Pantalon marine · Derbies");
}

TEST_F(Recommendation, UnusableForecastOrIncompleteWardrobeGivesNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each entry breaks one rule: temperatures within ±100, rain from 0 to 100, and finite
    // numbers. NaN needs its own cases because it compares false with both bounds and would slip
    // past a plain range check.
    const Forecast bad[] = {{12, 101, 0, 0, 0}, {-101, 10, 0, 0, 0}, {12, 18, -1, 0, 0},
                            {12, 18, 101, 0, 0}, {12, 18, 0, nan, 0}, {nan, 18, 0, 0, 0}, {12, 18, 0, inf, 0}};
    for (const auto& f : bad) {
        auto in = input();
        in.weather = f;
        EXPECT_EQ(PlanningRules::recommendation(in, wardrobe(), styling), std::nullopt) << f.high << " " << f.rain;
    }
    // The bounds themselves are usable (checked with a planned outfit, which needs no engine).
    auto edge = input();
    edge.weather = {-100, 100, 100, 0, 0};
    edge.planned = {piece("o", Category::onePiece, "Robe"), piece("s", Category::shoes, "Bottes")};
    EXPECT_TRUE(PlanningRules::recommendation(edge, {}, styling));
    // The forecast is valid here, so the missing bottom and shoes are what leave nothing to
    // recommend.
    EXPECT_EQ(PlanningRules::recommendation(input(), {piece("t", Category::top, "Chemise")}, styling), std::nullopt);
}

// ---- schedule ---------------------------------------------------------------------------------

PlanningRules::Message message(std::string target, double fireUnix, std::string body = "b") {
    return {std::move(target), Date::fromUnix(fireUnix), "t", std::move(body)};
}

TEST(Schedule, SkipsPastDeliveredFiredAndRepeatedDays) {
    const double now = 1'741'900'000;
    const std::vector<PlanningRules::Message> messages{
        message("2025-03-14", now),             // fires now: not after now
        message("2025-03-15", now + 60),        // delivered
        message("2025-03-16", now + 120),       // already fired and no longer pending
        message("2025-03-17", now + 180),       // kept
        message("2025-03-17", now + 240),       // same identifier again
        message("2025-03-18", now + 300),       // remembered but still pending: kept
    };
    // Maps identifiers to fire times. The 16th has a past time and is no longer pending, so it
    // counts as fired and is skipped. The 18th has one too but is still pending, so it stays
    // scheduled.
    const std::map<std::string, double> previous{
        {"brindlery.evening.2025-03-16", now - 10},
        {"brindlery.evening.2025-03-18", now - 20},
        {"brindlery.evening.old", now - 172800},
        {"brindlery.evening.recent", now - 172799},
        {"brindlery.evening.future", now + 1},
    };
    const std::set<std::string> pending{"brindlery.evening.2025-03-18", "brindlery.evening.2025-03-10",
                                        "other.reminder"};
    const std::set<std::string> delivered{"brindlery.evening.2025-03-15"};
    auto plan = PlanningRules::schedule(messages, Date::fromUnix(now), previous, pending, delivered);
    ASSERT_EQ(plan.upcoming.size(), 2u);
    // Of the two messages for the 17th, the earlier in the list is kept and the repeat dropped.
    EXPECT_EQ(plan.upcoming[0], messages[3]);
    EXPECT_EQ(plan.upcoming[1], messages[5]);
    // Stale means pending under this prefix but no longer wanted. "other.reminder" has another
    // prefix and is left alone, and the 18th is still wanted.
    EXPECT_EQ(plan.stale, (std::set<std::string>{"brindlery.evening.2025-03-10"}));
    // History keeps past entries younger than 172800 seconds: an age of 172799 stays, exactly
    // 172800 goes, and a time in the future is dropped. The newly planned 17th is not added here.
    EXPECT_EQ(plan.history, (std::map<std::string, double>{{"brindlery.evening.2025-03-16", now - 10},
                                                           {"brindlery.evening.2025-03-18", now - 20},
                                                           {"brindlery.evening.recent", now - 172799}}));
}

}  // namespace
}  // namespace brindlery::planning
