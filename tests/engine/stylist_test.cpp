/*
 * Checks outfit building at two levels: the cost a combination of pieces accumulates, and the
 * finished proposals made from a whole wardrobe. The first fixture makes scored pieces with a
 * chosen own cost, chains them through `adding` and compares the running cost or rank with exact
 * numbers. The second passes wardrobes, forecasts, pins and wishes to `Stylist::looks` and mostly
 * asserts properties that hold for each returned look, with exact scores where the wardrobe allows
 * a single outfit. Dates matter there, because proposals turn from day to day, so that fixture
 * fixes the time zone and a default day.
 */
#include "engine/stylist.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "engine/combination.hpp"
#include "outfit_fixtures.hpp"
#include "platform/dates/time_zone.hpp"

using namespace brindlery::engine;
using brindlery::engine::testing::noon;
using brindlery::engine::testing::weather;
using brindlery::engine::testing::wearable;
using brindlery::model::Category;
using brindlery::model::Date;
using brindlery::model::Forecast;
using brindlery::model::Garment;
using brindlery::model::Look;
using brindlery::model::Occasion;
using brindlery::model::Season;

namespace {

// ---------------------------------------------------------------------------------------------
// Combinations

class CombinationTest : public ::testing::Test {
protected:
    // Shared by each piece the fixture makes. It has no effect on the expected numbers, because
    // `piece` overwrites the cost worked out from it.
    const Climate climate{weather(15, 20), Season::spring};
    std::deque<Garment> garments;  // stable addresses for the choices
    // A deque as well, because `piece` returns references that tests keep while they create more
    // pieces. Growth at the end of a deque leaves existing elements where they are, which a vector
    // would not guarantee.
    std::deque<Choice> choices;

    // A scored piece whose own cost is `cost`, so that only the pairing terms remain.
    const Choice& piece(Category category, std::string color, double cost = 0, std::string fit = "",
                        std::string name = "Pièce", const StyleWish& wish = StyleWish()) {
        // The id takes the size before insertion, so the pieces of one test are g0, g1, g2 and so
        // on, all distinct.
        Garment& g = garments.emplace_back(
            wearable("g" + std::to_string(garments.size()), category, std::move(name), 1, 1, std::move(color)));
        // With an empty `fit` the label stays as `wearable` left it, so the cut terms can be
        // tested separately from colour and pattern.
        if (!fit.empty()) g.fitLabel = fit;
        Choice& c = choices.emplace_back(g, climate, 1, 0, false, wish, Occasion::casual, false);
        // Assigned after construction to replace whatever the constructor computed from climate,
        // occasion and wish. The wish is still passed in, since its match is rewarded when the
        // piece joins a combination.
        c.cost = cost;
        return c;
    }
};

// Follows the running total as colours accumulate. Each assertion sees the cost of the whole chain
// so far, not the increment of the last piece.
TEST_F(CombinationTest, ColourFamilies) {
    Combination c;
    c = c.adding(piece(Category::top, "Bleu"));
    EXPECT_DOUBLE_EQ(c.cost, 0);
    c = c.adding(piece(Category::bottom, "Bleu"));
    EXPECT_DOUBLE_EQ(c.cost, 0);
    c = c.adding(piece(Category::knit, "Rouge"));
    // A second colour family costs 2.5. The earlier blue bottom was free because it repeated the
    // family of the top.
    EXPECT_DOUBLE_EQ(c.cost, 2.5);
    c = c.adding(piece(Category::shoes, "Vert"));
    // The third family adds 8 to the 2.5 already there, which gives 10.5.
    EXPECT_DOUBLE_EQ(c.cost, 10.5);

    const Combination blue = Combination().adding(piece(Category::top, "Bleu"));
    // A multicoloured piece next to a single real colour costs 8 at once, as much as the step to a
    // third family.
    EXPECT_DOUBLE_EQ(blue.adding(piece(Category::bottom, "Multicolore")).cost, 8);
    // Same clash in the opposite order: the print comes first and the plain colour second, and the
    // price is again 8.
    const Combination mixed = Combination().adding(piece(Category::top, "Imprimé"));
    EXPECT_DOUBLE_EQ(mixed.adding(piece(Category::bottom, "Rouge")).cost, 8);
    const Combination neutrals =
        Combination().adding(piece(Category::top, "Noir")).adding(piece(Category::bottom, "Fuchsia"));
    // Neither Noir nor Fuchsia counts as a colour that a multicoloured piece can clash with, so
    // the total stays at 0.
    EXPECT_DOUBLE_EQ(neutrals.adding(piece(Category::shoes, "Multicolore")).cost, 0);
    EXPECT_DOUBLE_EQ(blue.cost, 0);  // adding leaves the receiver unchanged
    EXPECT_EQ(blue.pieces.size(), 1U);
}

// Table of single pairing terms. Most pieces leave colour, cut or name neutral, so that a row
// triggers one term, and the "all three" row shows that the terms add up.
TEST_F(CombinationTest, PairingTerms) {
    struct Case {
        const char* label;
        // Pointers into the fixture's `choices`, which stay valid while later pieces are created.
        // They are added in order before `added`.
        std::vector<const Choice*> before;
        const Choice* added;
        // Cost of the complete combination, including what the pieces in `before` contributed, and
        // not only the change caused by `added`.
        double expected;
    };
    const Choice& lightTop = piece(Category::top, "Blanc");
    const Choice& darkBottom = piece(Category::bottom, "Noir");
    const Choice& stripedTop = piece(Category::top, "", 0, "", "Chemise rayée");
    const Choice& stripedBottom = piece(Category::bottom, "", 0, "", "Pantalon à motifs");
    const Choice& wideTop = piece(Category::top, "", 0, "Oversize");
    const Choice& slimBottom = piece(Category::bottom, "", 0, "Slim");
    // Combines the light colour, the wide cut and the pattern of the three tops above. With its
    // counterpart below it gives −0.75 + 3.5 − 0.75 = 2.
    const Choice& wideLightStriped = piece(Category::top, "Blanc", 0, "Oversize", "Chemise rayée");
    const Choice& slimDarkStriped = piece(Category::bottom, "Noir", 0, "Slim", "Pantalon à motifs");
    // The own cost of 6 is there to make the doubling visible: a one-piece fills the place of a
    // top and a bottom, so it enters the total as 12. The row with a bottom beside it also expects
    // 12, so that bottom adds nothing.
    const Choice& dress = piece(Category::onePiece, "", 6);
    const Choice& blackTop = piece(Category::top, "Noir");
    const Choice& blackShoes = piece(Category::shoes, "Noir");
    // Fuchsia serves as a colour the engine does not name, so these shoes cannot earn the −0.15
    // given for echoing the top.
    const Choice& plainShoes = piece(Category::shoes, "Fuchsia");
    const Choice& wideKnit = piece(Category::knit, "", 0, "Oversize");
    const Choice& slimCoat = piece(Category::outerwear, "", 0, "Slim");
    const Choice& regularTop = piece(Category::top, "", 0, "Regular");
    const Case cases[] = {
        {"light top, dark bottom", {&lightTop}, &darkBottom, -0.75},
        {"two patterns", {&stripedTop}, &stripedBottom, 3.5},
        {"balanced cuts", {&wideTop}, &slimBottom, -0.75},
        {"all three", {&wideLightStriped}, &slimDarkStriped, 2},
        {"bottom beside a one-piece", {&dress}, &darkBottom, 12},
        {"one-piece counts twice", {}, &dress, 12},
        {"shoes echo the top", {&blackTop}, &blackShoes, -0.15},
        {"shoes without a colour name", {&blackTop}, &plainShoes, 0},
        {"slim coat over a wide knit", {&wideKnit}, &slimCoat, 5},
        {"slim coat over a regular top", {&regularTop}, &slimCoat, 0},
    };
    for (const Case& c : cases) {
        Combination combination;
        // `adding` returns a new combination, so the result must be assigned back. An empty
        // `before` leaves the default combination and prices `added` alone.
        for (const Choice* p : c.before) combination = combination.adding(*p);
        // The label is streamed so that a failing row can be told from the others.
        EXPECT_DOUBLE_EQ(combination.adding(*c.added).cost, c.expected) << c.label;
    }
}

// Covers the wish reward, the penalty for missing categories, and the rank, which depends on what
// earlier proposals already used.
TEST_F(CombinationTest, WishRewardAndRank) {
    const StyleWish wish("du bleu");
    const Choice& top = piece(Category::top, "Bleu ciel", 0, "", "Chemise", wish);
    const Choice& bottom = piece(Category::bottom, "Gris", 0);
    const Choice& shoes = piece(Category::shoes, "Bleu", 0, "", "Baskets", wish);
    const Combination c = Combination().adding(top).adding(bottom).adding(shoes);
    EXPECT_DOUBLE_EQ(c.cost, -3);  // the key is rewarded once, by the top
    // Only the top and bottom identify the base of an outfit. Shoes are left out, so two looks
    // that differ in shoes alone share the same base.
    EXPECT_EQ(c.baseIDs, (std::vector<std::string_view>{top.garment().id, bottom.garment().id}));

    Combination missing = c;
    missing.missing = {Category::knit};
    missing.stylingBonus = 1.3;
    // The styling bonus is subtracted, because lower is better, and the one missing category adds
    // 1000. That gives 995.7, so a gap outweighs the ordinary cost terms tested here.
    EXPECT_DOUBLE_EQ(missing.buildScore(), -3 - 1.3 + 1000);

    // The keys are views of ids owned by the garments, so those garments must outlive the map and
    // the set below.
    std::unordered_map<std::string_view, int> usage{{top.garment().id, 2}, {shoes.garment().id, 3}};
    std::set<std::vector<std::string_view>> used{c.baseIDs};
    EXPECT_DOUBLE_EQ(c.rank({}, {}), -3);
    // Earlier use raises the rank: 10 for the top already used twice and 3 for the shoes used
    // three times, so −3 becomes 10.
    EXPECT_DOUBLE_EQ(c.rank(usage, {}), -3 + 10 + 3);
    // A base that was already proposed as a whole adds 14 on top of the penalties for its single
    // pieces.
    EXPECT_DOUBLE_EQ(c.rank(usage, used), -3 + 10 + 3 + 14);
    const Combination dress = Combination().adding(piece(Category::onePiece, "", 1));
    // The own cost of 1 counts twice, giving 2, and one earlier use of the dress already costs 10,
    // the same as two uses of the top above.
    EXPECT_DOUBLE_EQ(dress.rank({{dress.baseIDs.front(), 1}}, {}), 2 + 10);
}

// ---------------------------------------------------------------------------------------------
// Looks

class LooksTest : public ::testing::Test {
protected:
    // Must stay the first member. Members are initialised in declaration order, so the UTC zone is
    // built before `day` and is released after it.
    brindlery::platform::dates::ScopedDeviceTimeZone zone{brindlery::platform::dates::TimeZone::utc()};
    const Date day = noon(2025, 4, 8);  // spring
    const Forecast mild = weather(15, 20);
    const Forecast chilly = weather(4, 9);  // cold, layering day, outerwear included

    std::vector<Look> looks(const std::vector<Garment>& wardrobe, const Forecast& forecast,
                            Occasion occasion = Occasion::casual, std::set<std::string> pinned = {},
                            const StyleWish& wish = StyleWish(), int limit = 8, Date date = {},
                            std::vector<std::string> recent = {}) const {
        // A default `Date{}` stands for `day`, so that exact value cannot be requested through
        // this helper. The parameter order also differs from `Stylist::looks`: here `recent` comes
        // last, because few tests need it.
        return Stylist::looks(wardrobe, forecast, occasion, date == Date{} ? day : date, recent, pinned, limit,
                              Accords::current(), wish);
    }

    static std::vector<Garment> closet() {
        // Tests reach into this list by position, for example `w[0]`, `w[2]` and `w[5]`, so new
        // garments belong at the end. Inserting one earlier would silently change which piece a
        // test modifies.
        std::vector<Garment> w{
            wearable("top-1", Category::top, "Chemise blanche", 1, 2, "Blanc"),
            wearable("top-2", Category::top, "T-shirt marine", 1, 1, "Bleu marine"),
            wearable("top-3", Category::top, "Polo vert", 1, 1, "Vert"),
            wearable("top-4", Category::top, "Pull col roulé", 2, 1, "Gris"),
            wearable("bottom-1", Category::bottom, "Chino beige", 1, 1, "Beige"),
            wearable("bottom-2", Category::bottom, "Jean brut", 2, 1, "Bleu"),
            wearable("bottom-3", Category::bottom, "Jogging gris", 2, 0, "Gris"),
            wearable("dress-1", Category::onePiece, "Robe chemise", 1, 2, "Bleu ciel"),
            wearable("knit-1", Category::knit, "Cardigan", 2, 1, "Gris"),
            wearable("knit-2", Category::knit, "Pull marin", 3, 1, "Marine"),
            wearable("coat-1", Category::outerwear, "Manteau laine", 4, 2, "Camel"),
            wearable("coat-2", Category::outerwear, "Blazer marine", 2, 3, "Bleu marine"),
            wearable("coat-3", Category::outerwear, "Imper", 1, 1, "Beige"),
            wearable("shoes-1", Category::shoes, "Baskets blanches", 1, 0, "Blanc"),
            wearable("shoes-2", Category::shoes, "Derbies", 2, 2, "Noir"),
            wearable("shoes-3", Category::shoes, "Bottines", 3, 1, "Marron"),
            wearable("acc-1", Category::accessory, "Montre", 0, 1),
            wearable("acc-2", Category::accessory, "Ceinture cuir", 0, 1),
            wearable("acc-3", Category::accessory, "Chaussettes rayées", 0, 1),
            wearable("acc-4", Category::accessory, "Écharpe", 0, 1),
        };
        // Index 12 is coat-3, the raincoat named Imper.
        w[12].waterproof = true;
        return w;
    }

    static std::set<std::string> ids(const Look& look) {
        std::set<std::string> out;
        for (const Garment& g : look.items) out.insert(g.id);
        return out;
    }
    // Static, so that the captureless lambda in the socks test can call it.
    static bool holds(const Look& look, std::string_view id) { return ids(look).count(std::string(id)) != 0; }
    // Returns null when the look has no piece of that category. The pointer refers into
    // `look.items`, so it is valid only as long as the look itself.
    static const Garment* firstOf(const Look& look, Category c) {
        for (const Garment& g : look.items) {
            if (g.category == c) return &g;
        }
        return nullptr;
    }
};

// Each way to end up without proposals gives an empty list and no exception: a zero limit, a
// non-finite forecast, nothing to wear, or pins that cannot be honoured.
TEST_F(LooksTest, EmptyWhenNothingCanBeProposed) {
    const std::vector<Garment> w = closet();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<Garment> away = w;
    for (Garment& g : away) g.available = false;
    std::vector<Garment> oneAway = w;
    oneAway[0].available = false;
    const Garment watch2 = wearable("acc-9", Category::accessory, "Montre de poche", 0, 1);
    std::vector<Garment> twoWatches = w;
    twoWatches.push_back(watch2);

    EXPECT_TRUE(looks(w, mild, Occasion::casual, {}, StyleWish(), 0).empty());
    EXPECT_TRUE(looks(w, weather(15, 20, 0, inf)).empty());
    EXPECT_TRUE(looks(w, weather(std::numeric_limits<double>::quiet_NaN(), 20)).empty());
    EXPECT_TRUE(looks(away, mild).empty());
    EXPECT_TRUE(looks({}, mild).empty());
    // A pin does not override availability. The rest of the wardrobe could still dress the day,
    // but no look could contain the pinned top.
    EXPECT_TRUE(looks(oneAway, mild, Occasion::casual, {"top-1"}).empty());
    EXPECT_TRUE(looks(w, mild, Occasion::casual, {"nowhere"}).empty());
    // The pin and the wish contradict each other, since bottom-2 is a pair of jeans. Neither wins,
    // and the result is empty.
    EXPECT_TRUE(looks(w, mild, Occasion::casual, {"bottom-2"}, StyleWish("pas de jean")).empty());
    EXPECT_TRUE(looks(w, mild, Occasion::casual, {"top-1", "top-2"}).empty());
    // A top and a one-piece exclude each other, just like the two tops in the case above.
    EXPECT_TRUE(looks(w, mild, Occasion::casual, {"top-1", "dress-1"}).empty());
    // Accessories may be pinned together only if they are of different kinds. Two watches
    // conflict, while the watch and belt below must both appear.
    EXPECT_TRUE(looks(twoWatches, mild, Occasion::casual, {"acc-1", "acc-9"}).empty());

    const std::vector<Look> watchAndBelt = looks(w, mild, Occasion::casual, {"acc-1", "acc-2"});
    // Without this check the loop below would pass on an empty result.
    ASSERT_FALSE(watchAndBelt.empty());
    for (const Look& l : watchAndBelt) {
        EXPECT_TRUE(holds(l, "acc-1"));
        EXPECT_TRUE(holds(l, "acc-2"));
    }
}

// Asserts rules that must hold whatever the ranking prefers, across four combinations of weather,
// occasion and pins.
TEST_F(LooksTest, RankingInvariants) {
    std::vector<Garment> w = closet();
    w[1].available = false;  // T-shirt marine
    const StyleWish wish("sans beige");
    // Confirms how the wish was read first. If "sans beige" yielded no avoided word, a failure on
    // colour further down would be misleading.
    ASSERT_EQ(wish.avoid, std::vector<std::string>{"beige"});
    struct Run {
        Forecast forecast;
        Occasion occasion;
        std::set<std::string> pinned;
    };
    const Run runs[] = {
        {mild, Occasion::casual, {}},
        {chilly, Occasion::office, {"shoes-2"}},
        {weather(10, 14, 80), Occasion::smart, {"coat-2", "acc-1"}},
        {weather(22, 31), Occasion::sport, {}},
    };
    for (const Run& run : runs) {
        const std::vector<Look> result = looks(w, run.forecast, run.occasion, run.pinned, wish);
        ASSERT_FALSE(result.empty()) << brindlery::model::rawValue(run.occasion);
        EXPECT_LE(result.size(), 8U);
        std::set<std::string> sets;
        for (const Look& l : result) {
            // `insert` reports false in `second` when the id is already in the set, so two looks
            // made of the same pieces fail here.
            EXPECT_TRUE(sets.insert(l.id()).second) << "the same pieces twice";
            EXPECT_GE(l.score, 0);
            EXPECT_LE(l.score, 100);
            EXPECT_FALSE(l.reasons.empty());
            for (const std::string& id : run.pinned) EXPECT_TRUE(holds(l, id)) << id;
            for (const Garment& g : l.items) {
                EXPECT_TRUE(g.available) << g.id;
                EXPECT_EQ(g.color.find("Beige"), std::string::npos) << g.id;
                // The closet does contain socks (acc-3), but without a pin or a wish for them they
                // are not proposed.
                EXPECT_FALSE(g.isSocks()) << g.id;
            }
            std::set<Category> base;
            for (const Garment& g : l.items) {
                // Each category other than accessories may appear once per look. Accessories are
                // exempt because a watch and a belt can be worn together.
                if (g.category != Category::accessory) {
                    EXPECT_TRUE(base.insert(g.category).second) << g.id;
                }
            }
        }
    }
}

TEST_F(LooksTest, ScoreFollowsCostAndMissingCategories) {
    const Garment top = wearable("t", Category::top, "Chemise");
    const Garment bottom = wearable("b", Category::bottom, "Chino");
    const Garment shoes = wearable("s", Category::shoes, "Derbies");
    // One garment per category leaves a single possible outfit, so its score can be checked
    // exactly. 96 is the score when no cost is deducted.
    std::vector<Look> result = looks({top, bottom, shoes}, mild);
    ASSERT_EQ(result.size(), 1U);
    EXPECT_DOUBLE_EQ(result[0].score, 96);

    // The top worn last costs (1 + 0.55) × 6 = 9.3: 96 − 2 × 9.3 / 3.
    result = looks({top, bottom, shoes}, mild, Occasion::casual, {}, StyleWish(), 8, {}, {"t"});
    ASSERT_EQ(result.size(), 1U);
    // The average deduction is 18.6 / 3 = 6.2. 89.8 has no exact binary form, hence the tolerance.
    EXPECT_NEAR(result[0].score, 89.8, 1e-9);

    Garment favourite = top;
    favourite.favorite = true;
    favourite.preferredSeasons = std::vector<Season>{Season::spring};
    Garment bestBottom = bottom;
    bestBottom.favorite = true;
    bestBottom.preferredSeasons = std::vector<Season>{Season::spring};
    Garment bestShoes = shoes;
    bestShoes.preferredSeasons = std::vector<Season>{Season::spring};
    bestShoes.feedback = "Parfait pour le week-end";
    // Favourites, preferred seasons, praise and a matching wish all reduce the cost. The score
    // would climb past 96 and beyond the scale if it were not limited.
    result = looks({favourite, bestBottom, bestShoes}, mild, Occasion::casual, {}, StyleWish("chemise"));
    ASSERT_EQ(result.size(), 1U);
    EXPECT_DOUBLE_EQ(result[0].score, 100);  // capped

    // Tops and shoes only, neutral and not favourites: bottom missing, at most 78.
    // Tops of different warmth, so that no daily turn lowers one of them.
    const std::vector<Garment> topsAndShoes{top, wearable("t2", Category::top, "Polo", 2), shoes,
                                            wearable("s2", Category::shoes, "Baskets")};
    result = looks(topsAndShoes, mild);
    ASSERT_FALSE(result.empty());
    for (const Look& l : result) {
        EXPECT_EQ(l.items.size(), 2U);
        EXPECT_NE(firstOf(l, Category::top), nullptr);
        EXPECT_NE(firstOf(l, Category::shoes), nullptr);
        // The missing list names the bottom alone. The absent knit and coat do not count as gaps
        // in mild weather.
        EXPECT_EQ(l.missing, std::vector<Category>{Category::bottom});
        EXPECT_LE(l.score, 78);
    }

    result = looks({top, bottom}, mild);
    ASSERT_EQ(result.size(), 1U);
    EXPECT_EQ(result[0].missing, std::vector<Category>{Category::shoes});
    // The missing shoes cost 18 points, from 96 down to 78, with no other deduction.
    EXPECT_DOUBLE_EQ(result[0].score, 78);
    // The hint about what to complete comes before the other reasons, with the category in its
    // French display form.
    EXPECT_EQ(result[0].reasons.front(), "À compléter avec les éléments manquants (chaussures).");
}

TEST_F(LooksTest, PinsOverrideSeasonAndCommentButNotDuplicates) {
    std::vector<Garment> w = closet();
    // The default day falls in spring, so top-3 is ruled out unless it is pinned.
    w[2].excludedSeasons = std::vector<Season>{Season::spring};
    w[5].feedback = "Jamais pour une journée décontractée";
    for (const Look& l : looks(w, mild)) EXPECT_FALSE(holds(l, "top-3"));
    for (const Look& l : looks(w, mild, Occasion::casual, {"top-3"})) EXPECT_TRUE(holds(l, "top-3"));
    for (const Look& l : looks(w, mild, Occasion::casual, {"bottom-2"})) EXPECT_TRUE(holds(l, "bottom-2"));

    // Shares its id with the first garment of the closet but differs in category and name, so the
    // name shows which of the two was kept. The earlier entry wins.
    Garment impostor = wearable("top-1", Category::shoes, "Sabots");
    std::vector<Garment> twice = closet();
    twice.push_back(impostor);
    for (const Look& l : looks(twice, mild)) {
        for (const Garment& g : l.items) EXPECT_NE(g.name, "Sabots");
    }
}

TEST_F(LooksTest, SocksCapsAndSportDays) {
    const std::vector<Garment> w = closet();
    // Socks stay out even on a cold day. The next cases show the two ways in: a pin puts them in
    // each look, a wish in at least one.
    for (const Look& l : looks(w, chilly)) EXPECT_FALSE(holds(l, "acc-3"));
    for (const Look& l : looks(w, chilly, Occasion::casual, {"acc-3"})) EXPECT_TRUE(holds(l, "acc-3"));
    const StyleWish socks("des chaussettes");
    ASSERT_EQ(socks.prefer, std::vector<std::string>{"chaussettes"});
    const std::vector<Look> wished = looks(w, chilly, Occasion::casual, {}, socks);
    EXPECT_TRUE(std::any_of(wished.begin(), wished.end(), [](const Look& l) { return holds(l, "acc-3"); }));

    // A tailored jacket on a sport day only when pinned.
    for (const Look& l : looks(w, chilly, Occasion::sport)) EXPECT_FALSE(holds(l, "coat-2"));
    const std::vector<Look> pinned = looks(w, chilly, Occasion::sport, {"coat-2"});
    // Guards the loop below, which would otherwise also pass if the pin had emptied the list.
    ASSERT_FALSE(pinned.empty());
    for (const Look& l : pinned) EXPECT_TRUE(holds(l, "coat-2"));

    // An unwished cap tops every second proposal, by the parity of day number and position.
    const std::vector<Garment> sunny{wearable("t1", Category::top, "Chemise"), wearable("t2", Category::top, "Polo"),
        wearable("t3", Category::top, "T-shirt"), wearable("b1", Category::bottom, "Chino"),
        wearable("b2", Category::bottom, "Short"), wearable("s1", Category::shoes, "Baskets"),
        wearable("c1", Category::accessory, "Casquette")};
    // Two consecutive days, so that both parities of the day number are exercised. 8 April 2025 is
    // day 739,351, an odd number, so the cap appears at positions 1, 3 and so on. The next day it
    // moves to 0, 2 and so on.
    for (const Date date : {day, noon(2025, 4, 9)}) {
        const long number = Stylist::dayNumber(date);
        const std::vector<Look> result = looks(sunny, mild, Occasion::casual, {}, StyleWish(), 8, date);
        // Three tops and two bottoms offer enough outfits for at least four looks, so that each
        // parity occurs at least twice.
        ASSERT_GE(result.size(), 4U);
        for (std::size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(holds(result[i], "c1"), (number + static_cast<long>(i)) % 2 == 0) << i;
        }
        // The alternation is limited by context: at the office the cap stays off at each position,
        // and so it does in the next case, where the fourth weather value is 35.
        for (const Look& l : looks(sunny, mild, Occasion::office, {}, StyleWish(), 8, date)) {
            EXPECT_FALSE(holds(l, "c1"));
        }
        for (const Look& l : looks(sunny, weather(15, 20, 0, 35), Occasion::casual, {}, StyleWish(), 8, date)) {
            EXPECT_FALSE(holds(l, "c1"));
        }
    }
}

// On a cold day a look needs a knit layer. A turtleneck can stand in for it, but it gives way when
// a real knit is pinned.
TEST_F(LooksTest, KnitDays) {
    const Garment shirt = wearable("t1", Category::top, "Chemise", 1);
    const Garment turtleneck = wearable("t2", Category::top, "Pull col roulé", 1);
    const Garment trousers = wearable("b1", Category::bottom, "Pantalon", 3);
    const Garment coat = wearable("o1", Category::outerwear, "Manteau", 4);
    const Garment boots = wearable("s1", Category::shoes, "Bottines", 3);
    const Forecast cold = weather(3, 8);  // feel 4.5: a knit goes over the top

    for (const Look& l : looks({shirt, trousers, coat, boots}, cold)) {
        EXPECT_NE(std::find(l.missing.begin(), l.missing.end(), Category::knit), l.missing.end());
    }
    const std::vector<Look> both = looks({shirt, turtleneck, trousers, coat, boots}, cold);
    // Everything but the top is fixed, so there is exactly one look for the shirt and one for the
    // turtleneck.
    ASSERT_EQ(both.size(), 2U);
    for (const Look& l : both) {
        const bool standsIn = holds(l, "t2");
        // Both sides must agree: the knit is absent from the missing list exactly when the
        // turtleneck is worn.
        EXPECT_EQ(std::find(l.missing.begin(), l.missing.end(), Category::knit) == l.missing.end(), standsIn);
    }
    const Garment cardigan = wearable("k1", Category::knit, "Cardigan", 3);
    const std::vector<Look> pinnedKnit = looks({shirt, turtleneck, trousers, cardigan, coat, boots}, cold,
                                               Occasion::casual, {"k1"});
    ASSERT_FALSE(pinnedKnit.empty());
    for (const Look& l : pinnedKnit) {
        // The pinned cardigan already fills the knit layer, so the shirt is the top that goes
        // under it.
        EXPECT_FALSE(holds(l, "t2"));
        EXPECT_TRUE(holds(l, "k1"));
    }
}

TEST_F(LooksTest, RotationMovesDailyAndHoldsWithinTheDay) {
    // The three tops, and likewise the three pairs of shoes, differ only in id. Nothing but the
    // daily turn can therefore decide which one comes first.
    std::vector<Garment> w{wearable("t-a", Category::top, "Chemise"), wearable("t-b", Category::top, "Chemise"),
        wearable("t-c", Category::top, "Chemise"), wearable("b", Category::bottom, "Chino"),
        wearable("s-a", Category::shoes, "Derbies"), wearable("s-b", Category::shoes, "Derbies"),
        wearable("s-c", Category::shoes, "Derbies")};
    // Start from an even day number so that the shoes' two-day rhythm lines up.
    Date start = noon(2025, 4, 7);
    // 7 April 2025 is day 739,350, already even, so the fallback to 8 April is not used with this
    // date.
    if (Stylist::dayNumber(start) % 2 != 0) start = noon(2025, 4, 8);

    std::vector<std::string> firstTops;
    std::vector<std::string> firstShoes;
    for (int offset = 0; offset < 6; ++offset) {
        // Adding whole days of 86,400 seconds stays at noon because the fixture runs in UTC, where
        // no clock change shifts the hour.
        const Date date = start.addingSeconds(86400.0 * offset);
        const std::vector<Look> result = looks(w, mild, Occasion::casual, {}, StyleWish(), 8, date);
        ASSERT_FALSE(result.empty());
        firstTops.push_back(firstOf(result[0], Category::top)->id);
        firstShoes.push_back(firstOf(result[0], Category::shoes)->id);

        // Early morning and late evening of the same day give the same proposals.
        const Date morning = date.addingSeconds(-12 * 3600 + 1);
        const Date evening = date.addingSeconds(12 * 3600 - 1);
        EXPECT_EQ(Stylist::dayNumber(morning), Stylist::dayNumber(date));
        EXPECT_EQ(Stylist::dayNumber(evening), Stylist::dayNumber(date));
        // Compares the complete lists, so order, scores and reasons must match as far as `Look`
        // equality covers them.
        EXPECT_EQ(looks(w, mild, Occasion::casual, {}, StyleWish(), 8, morning), result);
        EXPECT_EQ(looks(w, mild, Occasion::casual, {}, StyleWish(), 8, evening), result);
        EXPECT_EQ(Stylist::dayNumber(date.addingSeconds(86400)), Stylist::dayNumber(date) + 1);
    }
    // Three tops take turns over three days. A failed ASSERT in the loop leaves the test, so both
    // vectors hold six entries by this point.
    EXPECT_EQ(std::set<std::string>(firstTops.begin(), firstTops.begin() + 3).size(), 3U);
    for (int i = 0; i + 1 < 6; ++i) EXPECT_NE(firstTops[i], firstTops[i + 1]) << i;
    // Shoes change every second day. Days 0 and 1 share a pair, as do days 2 and 3, which works
    // only because the start day is even.
    EXPECT_EQ(firstShoes[0], firstShoes[1]);
    EXPECT_EQ(firstShoes[2], firstShoes[3]);
    EXPECT_NE(firstShoes[1], firstShoes[2]);
    // Entries 0, 2 and 4 each open a new two-day block, so all three pairs come round within six
    // days.
    EXPECT_EQ(std::set<std::string>({firstShoes[0], firstShoes[2], firstShoes[4]}).size(), 3U);
}

TEST_F(LooksTest, DayNumberCountsFromTheEra) {
    // 1 January 2001 is day 730,488 of the era as the system calendar counts it.
    EXPECT_EQ(Stylist::dayNumber(noon(2001, 1, 1)), 730488);
    // A date that is not a number must give 0. Converting NaN directly to an integer is undefined
    // in C++.
    EXPECT_EQ(Stylist::dayNumber(Date{std::numeric_limits<double>::quiet_NaN()}), 0);
}

// Thirty garments in each of three categories allow 27,000 outfits, so a limit well above the
// default of 8 must be filled completely and without repeats.
TEST_F(LooksTest, LargeLimits) {
    std::vector<Garment> w;
    for (int i = 0; i < 30; ++i) {
        w.push_back(wearable("t" + std::to_string(i), Category::top, "Haut " + std::to_string(i)));
        w.push_back(wearable("b" + std::to_string(i), Category::bottom, "Bas " + std::to_string(i)));
        w.push_back(wearable("s" + std::to_string(i), Category::shoes, "Chaussures " + std::to_string(i)));
    }
    const std::vector<Look> result = looks(w, mild, Occasion::casual, {}, StyleWish(), 30);
    EXPECT_EQ(result.size(), 30U);
    std::set<std::string> sets;
    for (const Look& l : result) EXPECT_TRUE(sets.insert(l.id()).second);
}

}  // namespace
