/*
 * Checks the chain from a day's forecast to the cost of wearing one garment. A Climate is built
 * from a Forecast and a Season and gives the temperatures, the weather flags and the warmth wanted
 * per category. A Choice then takes a garment, that climate, a formality target, the wear history,
 * a wish, an occasion and whether a knit goes over it, and sums these up in a cost and some flags.
 * Most tests are tables whose rows sit on both sides of a limit, so a moved threshold shows up as
 * a failing row.
 */
#include "engine/climate.hpp"

#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "outfit_fixtures.hpp"

using namespace brindlery::engine;
using brindlery::engine::testing::weather;
using brindlery::engine::testing::wearable;
using brindlery::model::Category;
using brindlery::model::Forecast;
using brindlery::model::Garment;
using brindlery::model::Occasion;
using brindlery::model::Season;

namespace {

// One forecast and the complete reading expected from it; the values in a row follow the order of
// these fields.
struct ClimateCase {
    Forecast forecast;
    double low, high, feel;
    bool wet, snow, windy, cold;
};

TEST(ClimateTest, ReadsTheDayFromTheForecast) {
    // The feel is the low plus 0.3 of the swing: 12 to 18 gives 12 + 1.8 = 13.8. A windy day below
    // 25 takes off 4 more, so 4 to 14 gives 7 - 4 = 3, while 4 to 26 keeps its 10.6. Wind counts
    // from 30, rain from 45, and codes 51 to 99 count as wet unless they mean snow; the rows at
    // 44, 50, 100 and 29.9 hold the other side of those limits.
    const ClimateCase cases[] = {
        {weather(18, 12), 12, 18, 13.8, false, false, false, false},          // swapped values
        {weather(0, 5, 90, 0, 73), 0, 5, 1.5, false, true, false, true},      // snow is never wet
        {weather(15, 20, 44, 0, 50), 15, 20, 16.5, false, false, false, false},
        {weather(15, 20, 45, 0, 50), 15, 20, 16.5, true, false, false, false},
        {weather(15, 20, 0, 0, 51), 15, 20, 16.5, true, false, false, false},
        {weather(15, 20, 0, 0, 99), 15, 20, 16.5, true, false, false, false},
        {weather(15, 20, 0, 0, 100), 15, 20, 16.5, false, false, false, false},
        {weather(4, 14, 0, 35), 4, 14, 3.0, false, false, true, true},
        {weather(4, 26, 0, 35), 4, 26, 10.6, false, false, true, true},       // no wind chill at 25 and above
        {weather(15, 20, 0, 30), 15, 20, 12.5, false, false, true, true},     // windy and below 17
        {weather(15, 20, 0, 29.9), 15, 20, 16.5, false, false, false, false},
        {weather(10, 21), 10, 21, 13.3, false, false, false, true},           // a wide swing counts as cold
    };
    for (const ClimateCase& c : cases) {
        // The rows share the same assertion lines, so the trace is what names the forecast behind
        // a failure.
        SCOPED_TRACE(::testing::Message() << c.forecast.low << "/" << c.forecast.high << " rain " << c.forecast.rain
                                          << " wind " << c.forecast.wind << " code " << c.forecast.code);
        const Climate climate(c.forecast, Season::winter);
        EXPECT_EQ(climate.season, Season::winter);
        EXPECT_DOUBLE_EQ(climate.low, c.low);
        EXPECT_DOUBLE_EQ(climate.high, c.high);
        // The feel comes out of a multiplication by a fraction that a double cannot hold exactly,
        // hence the tolerance.
        EXPECT_NEAR(climate.feel, c.feel, 1e-9);
        EXPECT_EQ(climate.wet, c.wet);
        EXPECT_EQ(climate.snow, c.snow);
        EXPECT_EQ(climate.windy, c.windy);
        EXPECT_EQ(climate.cold, c.cold);
    }
}

// Tops follow the day's high alone: 24.9 wants 1 and 25 wants 0, whatever the feel. Knits follow
// the feel: 8.99 wants 3 and 9 wants 2. For coats either value can raise the result: a high of 8
// wants 4 even at feel 20, and so does a feel of 2 at a high of 15.
TEST(ClimateTest, WantedWarmthPerCategory) {
    // Comparisons with NaN are false, so these rows show which value remains when no threshold is
    // met: 3 for a knit, 0 for a top.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Category category;
        double high, feel;
        int wanted;
    };
    const Case cases[] = {
        {Category::knit, 5, -3, 3},         {Category::knit, 12, 8.99, 3},     {Category::knit, 12, 9, 2},
        {Category::knit, 12, nan, 3},       {Category::top, 30, -10, 0},       {Category::top, -0.1, 20, 4},
        {Category::top, 24.9, 0, 1},        {Category::top, 25, 0, 0},         {Category::top, nan, 0, 0},
        {Category::onePiece, 17.9, 0, 2},   {Category::accessory, 8.9, 30, 3}, {Category::outerwear, 22, 12, 1},
        {Category::outerwear, 8, 20, 4},    {Category::outerwear, 15, 2, 4},   {Category::outerwear, 15, 12, 2},
        {Category::bottom, 20, 14, 2},      {Category::shoes, 20, 14, 2},      {Category::shoes, 28, 20, 1},
    };
    for (const Case& c : cases) {
        // Setting the two fields by hand allows pairs that no forecast produces, such as a high of
        // -0.1 with a feel of 20, and so shows which of them a category depends on.
        Climate climate;
        climate.high = c.high;
        climate.feel = c.feel;
        EXPECT_EQ(climate.warmth(c.category), c.wanted)
            << brindlery::model::rawValue(c.category) << " high " << c.high << " feel " << c.feel;
    }
}

// A watch can be recognised with the brand field filled in as well as by a word in the name. The
// cap and the socks are refused even though their names hold a word that suggests a watch. Letter
// case does not matter for the umbrella.
TEST(ClimateTest, WatchAndUmbrellaWords) {
    Garment watch = wearable("w", Category::accessory, "Forerunner");
    watch.brand = "Garmin";
    EXPECT_TRUE(isWatch(watch));
    EXPECT_TRUE(isWatch(wearable("m", Category::accessory, "Montre acier")));
    EXPECT_FALSE(isWatch(wearable("c", Category::accessory, "Casquette Omega")));
    EXPECT_FALSE(isWatch(wearable("s", Category::accessory, "Chaussettes watch")));
    EXPECT_TRUE(isUmbrella(wearable("u", Category::accessory, "Grand PARAPLUIE")));
    EXPECT_FALSE(isUmbrella(wearable("x", Category::accessory, "Ceinture")));
}

// ---------------------------------------------------------------------------------------------
// The suitability cost, one step at a time.

struct CostCase {
    // Printed when a row fails, since all rows go through the same assertions.
    const char* label;
    Garment garment;
    Forecast forecast;
    // From 0 for sport to 3 for smart. It serves twice: as the formality the garment is measured
    // against and, through occasionOf, as the occasion.
    int target = 1;
    int wearCount = 0;
    // True when the garment was part of the last outfit worn, on top of the count before it.
    bool latest = false;
    // True when the garment is to be worn under a knit, which changes what is asked of a top.
    bool layered = false;
    // Costs above zero speak against the garment and costs below zero for it: a favourite alone
    // gives -1.5.
    double expected = 0;
};

// Must keep step with the targets in the table; 1 and any value outside 0 to 3 fall to casual.
Occasion occasionOf(int target) {
    switch (target) {
        case 0: return Occasion::sport;
        case 2: return Occasion::office;
        case 3: return Occasion::smart;
        default: return Occasion::casual;
    }
}

// The flag sets how much weight the profile has: a season that does not fit costs 3 with it and
// 1.25 without.
brindlery::model::WardrobeProfile profile(std::vector<Season> seasons, std::vector<Occasion> contexts,
                                          bool fromOstrel) {
    brindlery::model::WardrobeProfile p;
    p.seasons = std::move(seasons);
    p.contexts = std::move(contexts);
    p.fromOstrel = fromOstrel;
    return p;
}

// The garment comes by value, so the change works on a copy and the shared garments of the table
// stay as they are for later rows.
Garment with(Garment g, const std::function<void(Garment&)>& change) {
    change(g);
    return g;
}

// Each row starts from a garment that costs 0 on a mild casual day and changes as little as
// possible, so the expected figure can be read as the price of that change.
TEST(ChoiceTest, CostStepsInOrder) {
    const Forecast mild = weather(15, 20);          // feel 16.5: top, bottom and shoes want 1, knit and coat 2
    const Forecast rainy = weather(15, 20, 80);
    const Forecast hot = weather(20, 30);           // every main piece wants 0
    const Forecast snowy = weather(-2, 1, 0, 0, 73);  // shoes want 3
    const Forecast freezing = weather(-5, -1);
    const Garment top = wearable("t", Category::top, "Chemise");
    // Warmth is set to 0, so the accessory rows would show a charge if warmth were counted for
    // them.
    const auto accessory = [](const char* name, std::int64_t formality = 1) {
        return wearable("a", Category::accessory, name, 0, formality);
    };
    // Each step of formality away from the target costs 7, and falling short at the office adds
    // 1.5: formality 1 gives 8.5, formality 0 gives 15.5. A step of warmth costs 5, so warmth 3
    // where 1 is wanted gives 10. On the hot day the same top is 3 steps off, which makes 15, and
    // the total of 25 includes 10 more for the heat. Rain costs a coat 24 and shoes 12 unless they
    // are waterproof. A preferred season that holds the day gives -4, one that misses it 22, or 32
    // for a coat.
    const CostCase cases[] = {
        {"neutral casual top", top, mild, 1, 0, false, false, 0},
        {"office with formality 1", top, mild, 2, 0, false, false, 8.5},
        {"office with formality 0", with(top, [](Garment& g) { g.formality = 0; }), mild, 2, 0, false, false, 15.5},
        {"formality 5 counts as 3", with(top, [](Garment& g) { g.formality = 5; }), mild, 3, 0, false, false, 0},
        {"sport top without sport words", wearable("t", Category::top, "Chemise lin"), mild, 0, 0, false, false, 27},
        {"sport top with sport words", wearable("t", Category::top, "T-shirt blanc"), mild, 0, 0, false, false, 7},
        {"sport day town shoes", wearable("s", Category::shoes, "Bottines cuir"), mild, 0, 0, false, false, 27},
        {"umbrella on a dry day", accessory("Parapluie", 3), mild, 1, 0, false, false, 50},
        {"umbrella on a wet day", accessory("Parapluie", 3), rainy, 1, 0, false, false, -4},
        {"scarf at feel 5", accessory("Écharpe laine"), weather(5, 5), 1, 0, false, false, -10},
        {"scarf at feel 5.1", accessory("Écharpe laine"), weather(5.1, 5.1), 1, 0, false, false, 50},
        {"scarf spelled without accent", accessory("Echarpe laine"), weather(5, 5), 1, 0, false, false, 0},
        {"sunglasses in the rain", accessory("Lunettes de soleil", 3), rainy, 1, 0, false, false, 44},
        {"accessories pay no wear, warmth or rain", accessory("Ceinture"), rainy, 1, 3, true, false, 0},
        {"warmth distance", with(top, [](Garment& g) { g.warmth = 3; }), mild, 1, 0, false, false, 10},
        {"top under a knit stays light", top, mild, 1, 0, false, true, 0},
        {"overshirt under a knit", wearable("t", Category::top, "Surchemise"), mild, 1, 0, false, true, 8},
        {"polo under a knit at the office", wearable("t", Category::top, "Polo", 1, 2), mild, 2, 0, false, true, 3},
        {"a knit-looking top is not overridden", wearable("t", Category::top, "Pull fin", 2), mild, 1, 0, false,
         true, 5},
        {"under a knit below zero", wearable("t", Category::top, "Chemise", 2), freezing, 1, 0, false, true, 0},
        {"coat in the rain", wearable("o", Category::outerwear, "Veste", 2), rainy, 1, 0, false, false, 24},
        {"waterproof coat in the rain",
         with(wearable("o", Category::outerwear, "Veste", 2), [](Garment& g) { g.waterproof = true; }), rainy, 1, 0,
         false, false, 0},
        {"shoes in the rain", wearable("s", Category::shoes, "Derbies"), rainy, 1, 0, false, false, 12},
        {"top worn three times, last", top, mild, 1, 3, true, false, 15.3},
        {"top worn once", top, mild, 1, 1, false, false, 6},
        {"bottom worn twice", wearable("b", Category::bottom, "Chino"), mild, 1, 2, false, false, 4.5},
        {"warm top on a hot day", with(top, [](Garment& g) { g.warmth = 3; }), hot, 1, 0, false, false, 25},
        {"linen on a hot day", with(wearable("t", Category::top, "Chemise", 0), [](Garment& g) { g.material = "Lin"; }),
         hot, 1, 0, false, false, -0.4},
        {"waterproof shoes in snow",
         with(wearable("s", Category::shoes, "Bottes", 3), [](Garment& g) { g.waterproof = true; }), snowy, 1, 0,
         false, false, -4},
        {"comment favours the occasion", with(top, [](Garment& g) { g.feedback = "Parfait pour le week-end"; }), mild,
         1, 0, false, false, -3},
        {"preferred season holds the day",
         with(top, [](Garment& g) { g.preferredSeasons = std::vector<Season>{Season::spring}; }), mild, 1, 0, false,
         false, -4},
        {"preferred season misses the day",
         with(top, [](Garment& g) { g.preferredSeasons = std::vector<Season>{Season::winter}; }), mild, 1, 0, false,
         false, 22},
        {"coat out of its season",
         with(wearable("o", Category::outerwear, "Veste", 2),
              [](Garment& g) { g.preferredSeasons = std::vector<Season>{Season::winter}; }),
         mild, 1, 0, false, false, 32},
        {"empty preferred seasons", with(top, [](Garment& g) { g.preferredSeasons = std::vector<Season>{}; }), mild,
         1, 0, false, false, 0},
        {"accessory out of its season",
         with(accessory("Ceinture"), [](Garment& g) { g.preferredSeasons = std::vector<Season>{Season::winter}; }),
         mild, 1, 0, false, false, 22},
        {"catalogue profile out of season",
         with(top, [](Garment& g) { g.profile = profile({Season::winter}, {}, true); }),
         mild, 1, 0, false, false, 3},
        {"other catalogue out of season",
         with(top, [](Garment& g) { g.profile = profile({Season::winter}, {}, false); }),
         mild, 1, 0, false, false, 1.25},
        {"catalogue profile for the occasion",
         with(top, [](Garment& g) {
             // The season fits and adds nothing, so -1.25 is the reward for the occasion alone.
             g.profile = profile({Season::spring}, {Occasion::casual}, true);
         }),
         mild, 1, 0, false, false, -1.25},
        {"other catalogue for the occasion",
         with(top, [](Garment& g) {
             // Same profile without the flag: the reward shrinks to -0.6.
             g.profile = profile({Season::spring}, {Occasion::casual}, false);
         }),
         mild, 1, 0, false, false, -0.6},
        {"empty seasons count as present for the profile",
         with(top, [](Garment& g) {
             g.profile = profile({Season::winter}, {}, true);
             // Present but empty is not the same as absent here. The winter profile would cost 3,
             // as in the row above for an out-of-season catalogue, yet an empty list is enough to
             // set the profile's season aside.
             g.excludedSeasons = std::vector<Season>{};
         }),
         mild, 1, 0, false, false, 0},
        {"a reviewed piece ignores its profile",
         with(top, [](Garment& g) {
             g.profile = profile({Season::winter}, {Occasion::casual}, true);
             // Without this the winter season and the casual occasion of the profile would both
             // count; with it neither does, and the cost returns to 0.
             g.reviewed = true;
         }),
         mild, 1, 0, false, false, 0},
        {"a commented piece ignores its profile",
         with(top, [](Garment& g) {
             g.profile = profile({Season::winter}, {Occasion::casual}, true);
             // The words name no occasion, so the comment brings no cost of its own, and the 0
             // shows that its mere presence silences the profile.
             g.feedback = "Tissu fragile";
         }),
         mild, 1, 0, false, false, 0},
        {"favourite", with(top, [](Garment& g) { g.favorite = true; }), mild, 1, 0, false, false, -1.5},
    };
    const StyleWish noWish;
    for (const CostCase& c : cases) {
        // The season is spring in every row, which is what makes a garment kept for spring fit and
        // one kept for winter miss.
        const Climate climate(c.forecast, Season::spring);
        const Choice choice(c.garment, climate, c.target, c.wearCount, c.latest, noWish, occasionOf(c.target),
                            c.layered);
        EXPECT_NEAR(choice.cost, c.expected, 1e-9) << c.label;
        // Compares addresses, not contents: a Choice refers to the caller's garment instead of
        // copying it, so the garment has to live longer than the Choice.
        EXPECT_EQ(&choice.garment(), &c.garment) << c.label;
    }
}

TEST(ChoiceTest, FlagsAndCues) {
    const Climate climate(weather(15, 20), Season::spring);
    const StyleWish wish("quelque chose de bleu");
    // The parameter must stay a reference. The returned Choice points at the garment, and a
    // by-value parameter would be gone by the time the flags are read.
    const auto choose = [&](const Garment& g) { return Choice(g, climate, 1, 0, false, wish, Occasion::casual, false); };

    // Formality 0 makes this one athletic without a sport word in its name, while the jogging, at
    // formality 1, gets there by its name.
    const Garment chino = wearable("b1", Category::bottom, "Chino", 1, 0);
    const Garment jogging = wearable("b2", Category::bottom, "Jogging gris", 1, 1);
    const Garment sweatTop = wearable("t1", Category::top, "Pull col roulé");
    // Differs from the previous top in the missing accent as well as the word "Pull", and must not
    // be taken for a knit worn on its own.
    const Garment noAccent = wearable("t2", Category::top, "Col roule");
    const Garment blazer = wearable("o1", Category::outerwear, "Blazer marine");
    const Garment hoodie = wearable("k1", Category::knit, "Hoodie");
    const Garment blue = wearable("t3", Category::top, "Chemise", 1, 1, "Bleu");

    EXPECT_TRUE(choose(chino).athletic);
    EXPECT_TRUE(choose(jogging).athletic);
    EXPECT_TRUE(choose(sweatTop).standaloneKnit);
    EXPECT_FALSE(choose(noAccent).standaloneKnit);
    EXPECT_TRUE(choose(blazer).tailored);
    EXPECT_FALSE(choose(blazer).athletic);
    EXPECT_TRUE(choose(hoodie).athletic);
    EXPECT_FALSE(choose(hoodie).standaloneKnit);  // only a top stands in for the knit

    const Choice blueChoice = choose(blue);
    // The colour is stored as "Bleu", while the cue and the matched wish both come out in lower
    // case.
    EXPECT_EQ(blueChoice.tone, Tone::blue);
    EXPECT_EQ(blueChoice.cue.color, std::optional<std::string>("bleu"));
    EXPECT_EQ(blueChoice.wishes, std::vector<std::string>{"bleu"});
    EXPECT_DOUBLE_EQ(blueChoice.cost, 0);  // the wish bonus is the composition's
}

}  // namespace
