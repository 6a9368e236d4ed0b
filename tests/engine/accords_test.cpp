/*
 * Checks how a base of looks and advice is matched to a wardrobe through digests of garment
 * fields. A garment becomes a code, looks and advice refer to those codes, and from them the base
 * either suggests one text or builds an Influence that turns matched looks into groups of garment
 * ids and a bonus. CuratedBase supplies the garments and a three-look base to the tests of both
 * uses. The remaining tests cover the code itself, the empty built-in base and the JSON form with
 * its rejected inputs.
 */
#include "engine/accords.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/json/json.hpp"

using namespace brindlery::engine;
using brindlery::model::Category;
using brindlery::model::Garment;
using brindlery::model::Occasion;
using brindlery::engine::testing::piece;
namespace json = brindlery::platform::json;

namespace {

// piece takes the name and the colour before the category, in another order than here. The id is
// set afterwards, so tests can tell apart garments that share a code.
Garment named(std::string id, std::string name, Category category, std::string color = "noir") {
    Garment g = piece(std::move(name), std::move(color), category);
    g.id = std::move(id);
    return g;
}

// The category, name and colour are trimmed, lower-cased and joined by bars before hashing, so "
// Robe Midi " with "Vert Olive\n" gives the same code as the tidy spelling. The id takes no part:
// garments "a" and "b" below share a code.
TEST(Accords, CodeIsTheDigestOfTrimmedLowerCasedFields) {
    const Garment robe = named("1", " Robe Midi ", Category::onePiece, "Vert Olive\n");
    EXPECT_EQ(Accords::code(robe), brindlery::platform::crypto::sha256Hex("onepiece|robe midi|vert olive"));
    // A SHA-256 digest has 32 bytes, written as two hexadecimal digits each.
    EXPECT_EQ(Accords::code(robe).size(), 64u);
    EXPECT_EQ(Accords::code(named("a", "  Jean Brut ", Category::bottom, "Bleu")),
              Accords::code(named("b", "jean brut", Category::bottom, "bleu")));
    // Accents are kept, only the case changes.
    EXPECT_NE(Accords::code(named("a", "Écharpe", Category::accessory)),
              Accords::code(named("a", "echarpe", Category::accessory)));
    // Lower-casing has to reach accented capitals as well; an ASCII-only conversion would leave É
    // as it is and give two codes.
    EXPECT_EQ(Accords::code(named("a", "ÉCHARPE", Category::accessory)),
              Accords::code(named("a", "écharpe", Category::accessory)));
    EXPECT_NE(Accords::code(named("a", "Jean", Category::bottom)), Accords::code(named("a", "Jean", Category::top)));
}

TEST(Accords, BuiltInBaseIsEmptyAndAnswersNothing) {
    const Accords& base = Accords::current();
    EXPECT_EQ(base, Accords::empty());
    EXPECT_EQ(base.version, 1);
    EXPECT_EQ(base.source, "");
    EXPECT_TRUE(base.looks.empty());
    EXPECT_FALSE(base.advice);
    EXPECT_FALSE(base.adviceSource);
    const std::vector<Garment> all{named("1", "Chemise", Category::top), named("2", "Chino", Category::bottom)};
    // An empty base must stay without effect for each occasion: no suggestion, no group, and a
    // bonus of exactly 0 even for a top and bottom worn together.
    for (Occasion o : brindlery::model::occasionCases) {
        EXPECT_EQ(base.suggestion(all, o), std::nullopt);
        const Accords::Influence influence(base, all, o);
        EXPECT_TRUE(influence.groups.empty());
        EXPECT_EQ(influence.bonus({"1", "2"}), 0.0);
    }
}

class CuratedBase : public ::testing::Test {
protected:
    const Garment shirt = named("shirt", "Chemise blanche", Category::top, "blanc");
    const Garment polo = named("polo", "Polo", Category::top, "marine");
    const Garment chino = named("chino", "Chino", Category::bottom, "beige");
    const Garment shoes = named("shoes", "Derbies", Category::shoes, "cognac");
    const Garment belt = named("belt", "Ceinture", Category::accessory, "cognac");
    const Garment coat = named("coat", "Caban", Category::outerwear, "marine");

    // Looks name their pieces by code, not by id. The order matters, since two of them are for the
    // office, and the casual one has no pieces on purpose. Advice stays unset, so suggestions from
    // this base come from looks alone.
    Accords base() const {
        Accords a;
        a.source = "Carnet de style";
        a.looks = {
            {Occasion::office, "Bureau net", "Rentre la chemise.",
             {Accords::code(shirt), Accords::code(chino), Accords::code(shoes)}},
            {Occasion::casual, "Dimanche", "Roule les manches.", {}},
            {Occasion::office, "Grand froid", "Ferme le caban.",
             {Accords::code(coat), Accords::code(polo), Accords::code(chino), Accords::code(shoes),
              Accords::code(belt)}},
        };
        return a;
    }
};

TEST_F(CuratedBase, SuggestsTheFirstCompleteLookOfTheOccasion) {
    const Accords a = base();
    // The polo belongs to no part of the first office look and does not stop it from matching. The
    // third look would need the coat and the belt as well.
    const std::vector<Garment> wardrobe{polo, shirt, chino, shoes};
    EXPECT_EQ(a.suggestion(wardrobe, Occasion::office),
              (Accords::Suggestion{"Bureau net", "Rentre la chemise.", "Carnet de style"}));
    // An empty look matches any garments of its occasion.
    EXPECT_EQ(a.suggestion(wardrobe, Occasion::casual),
              (Accords::Suggestion{"Dimanche", "Roule les manches.", "Carnet de style"}));
    EXPECT_EQ(a.suggestion(wardrobe, Occasion::smart), std::nullopt);
    // Without the shoes, neither office look is complete, and a partial match yields nothing.
    EXPECT_EQ(a.suggestion({shirt, chino}, Occasion::office), std::nullopt);
}

TEST_F(CuratedBase, AdviceOnlyForTheFirstPieceOfEachMainCategory) {
    Accords a;
    a.source = "Carnet";
    a.advice = std::map<std::string, std::string>{{Accords::code(shirt), "Col ouvert."},
                                                  {Accords::code(shoes), "Cirer."},
                                                  {Accords::code(chino), "Ourlet court."}};
    // The second top is never looked up; the bottom is, after the top, one-piece and knit.
    EXPECT_EQ(a.suggestion({polo, shirt, chino}, Occasion::office),
              (Accords::Suggestion{"Le détail", "Ourlet court.", "Carnet"}));
    // The same garments in another order change the answer: the shirt is now the first top, so its
    // advice is found before the bottom is reached.
    EXPECT_EQ(a.suggestion({shirt, polo, chino}, Occasion::office),
              (Accords::Suggestion{"Le détail", "Col ouvert.", "Carnet"}));
    // The shoes do have advice, "Cirer.", but shoes are not among the categories looked up, and
    // the polo has none.
    EXPECT_EQ(a.suggestion({shoes, polo}, Occasion::office), std::nullopt);
    // When set, this replaces the general source in the suggestion. The occasion is sport here,
    // which shows that advice is not tied to one.
    a.adviceSource = "Conseils maison";
    EXPECT_EQ(a.suggestion({shirt}, Occasion::sport)->source, "Conseils maison");
}

// The bonus follows the best single group, not a sum. Shirt and polo score 0, as each group holds
// only one of them. Two pieces of a group give 1.3, three give 2.7 and four or more 3.6. Shirt,
// chino, shoes and belt stay at 2.7, because both groups hold just three of the four.
TEST_F(CuratedBase, InfluenceGroupsAndBonusSteps) {
    const Accords a = base();
    const Accords::Influence influence(a, {shirt, polo, chino, shoes, belt, coat}, Occasion::office);
    ASSERT_EQ(influence.groups.size(), 2u);
    EXPECT_EQ(influence.groups[0], (std::set<std::string>{"shirt", "chino", "shoes"}));
    EXPECT_EQ(influence.groups[1], (std::set<std::string>{"coat", "polo", "chino", "shoes", "belt"}));

    struct Case {
        std::vector<std::string> ids;
        double bonus;
    };
    for (const Case& c : {Case{{}, 0.0}, Case{{"shirt"}, 0.0}, Case{{"shirt", "polo"}, 0.0},
                          Case{{"shirt", "chino"}, 1.3}, Case{{"shirt", "chino", "shoes"}, 2.7},
                          Case{{"shirt", "chino", "shoes", "belt"}, 2.7}, Case{{"coat", "polo", "chino", "shoes"}, 3.6},
                          Case{{"coat", "polo", "chino", "shoes", "belt"}, 3.6}, Case{{"other", "x"}, 0.0}}) {
        EXPECT_EQ(influence.bonus(c.ids), c.bonus) << c.ids.size();
    }
}

TEST_F(CuratedBase, SharedCodesGiveNoIdentifier) {
    // The chino and its twin have one code between them, so the base cannot tell which one a look
    // means and neither id enters a group.
    const Accords a = base();
    const Garment twin = named("twin", "chino", Category::bottom, "BEIGE");  // same code as the chino
    const Accords::Influence influence(a, {shirt, chino, twin, shoes}, Occasion::office);
    // The first look keeps the shirt and the shoes; the second is reduced to the shoes and forms no group.
    ASSERT_EQ(influence.groups.size(), 1u);
    EXPECT_EQ(influence.groups[0], (std::set<std::string>{"shirt", "shoes"}));
    // With the shoes gone too, only the shirt is left of the first look, and a single piece is not
    // enough for a group.
    const Accords::Influence reduced(a, {shirt, chino, twin}, Occasion::office);
    EXPECT_TRUE(reduced.groups.empty());
    EXPECT_TRUE(Accords::Influence(a, {shirt, chino, shoes}, Occasion::sport).groups.empty());
}

TEST(Accords, JsonRoundTripAndStrictReading) {
    Accords a;
    a.version = 3;
    a.source = "Carnet";
    a.looks = {{Occasion::smart, "Soirée", "Une pochette.", {"abc", "def"}}};
    a.advice = std::map<std::string, std::string>{{"abc", "Repasser."}};
    // The unset adviceSource is left out of the object rather than written as null, although
    // reading accepts null for it, as the first text below shows.
    const json::Value value = toJson(a);
    EXPECT_FALSE(value.contains("adviceSource"));
    EXPECT_EQ(value["looks"][0]["occasion"], "smart");
    EXPECT_EQ(accordsFromJson(value), a);
    EXPECT_EQ(accordsFromJson(toJson(Accords::empty())), Accords::empty());

    // Only a JsonError with a message counts as a refusal; an exception of another type would
    // leave the lambda and fail the test.
    const auto fails = [](const char* text) {
        try {
            (void)accordsFromJson(json::parse(text));
            return false;
        } catch (const json::JsonError& error) {
            EXPECT_STRNE(error.what(), "");
            return true;
        }
    };
    // An unknown key is ignored and null stands for absent advice. The refused texts that follow
    // each break one thing: looks missing, a fractional version, a number as source, an occasion
    // with a capital, a look without pieces, advice that is not text, and an array at the root.
    EXPECT_FALSE(fails(R"({"version":1,"source":"","looks":[],"advice":null,"adviceSource":null,"other":2})"));
    EXPECT_TRUE(fails(R"({"version":1,"source":""})"));
    EXPECT_TRUE(fails(R"({"version":1.5,"source":"","looks":[]})"));
    EXPECT_TRUE(fails(R"({"version":1,"source":3,"looks":[]})"));
    EXPECT_TRUE(fails(R"({"version":1,"source":"","looks":[{"occasion":"Office","title":"","tip":"","pieces":[]}]})"));
    EXPECT_TRUE(fails(R"({"version":1,"source":"","looks":[{"occasion":"office","title":"","tip":""}]})"));
    EXPECT_TRUE(fails(R"({"version":1,"source":"","looks":[],"advice":{"a":1}})"));
    EXPECT_TRUE(fails(R"([])"));
}

}  // namespace
