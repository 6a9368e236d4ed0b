#include "engine/style_wish.hpp"

#include <gtest/gtest.h>

#include <unordered_set>

#include "fixtures.hpp"
#include "platform/text/regex.hpp"

using namespace brindlery::engine;
using brindlery::model::Category;
using brindlery::model::Garment;
using brindlery::model::Occasion;
using brindlery::engine::testing::piece;

namespace {

using Keys = std::vector<std::string>;

struct Reading {
    std::string text;
    std::optional<Occasion> occasion;
    Keys prefer;
    Keys avoid;
};

void PrintTo(const Reading& r, std::ostream* os) { *os << "«" << r.text << "»"; }

class WishReadings : public ::testing::TestWithParam<Reading> {};

TEST_P(WishReadings, OccasionPreferAndAvoid) {
    const Reading& r = GetParam();
    const StyleWish wish(r.text);
    EXPECT_EQ(wish.occasion, r.occasion);
    EXPECT_EQ(wish.prefer, r.prefer);
    EXPECT_EQ(wish.avoid, r.avoid);
}

INSTANTIATE_TEST_SUITE_P(
    Negations, WishReadings,
    ::testing::Values(
        Reading{"SANS BASKETS", {}, {}, {"baskets"}},
        Reading{"sans noir", {}, {}, {"noir"}},
        Reading{"pas de noir", {}, {}, {"noir"}},
        Reading{"Pas trop de noir", {}, {}, {"noir"}},
        Reading{"pas vraiment de noir", {}, {"noir"}, {}},
        Reading{"pas de la le noir", {}, {"noir"}, {}},
        Reading{"un compas noir", {}, {"noir"}, {}},
        Reading{"ni rouge ni vert", {}, {}, {"vert", "rouge"}},
        Reading{"évite les baskets", {}, {}, {"baskets"}},
        Reading{"aucune couleur noir", {}, {}, {"noir"}},
        Reading{"du bleu mais pas de noir", {}, {"bleu"}, {"noir"}},
        Reading{"du bleu, pas de marine", {}, {"bleu"}, {}},
        Reading{"pas de bleu… enfin si, du bleu", {}, {"bleu"}, {}},
        Reading{"zéro jean", {}, {}, {"jean"}},
        Reading{"sauf le blazer", {}, {}, {"blazer"}}));

INSTANTIATE_TEST_SUITE_P(
    Occasions, WishReadings,
    ::testing::Values(
        Reading{"un look smart casual", Occasion::office, {}, {}},
        Reading{"chic décontracté", Occasion::office, {}, {}},
        Reading{"pas de sport, plutôt cool", Occasion::casual, {}, {}},
        Reading{"sport puis soirée chic", Occasion::sport, {}, {}},
        Reading{"Élégante pour un gala", Occasion::smart, {}, {}},
        Reading{"brunch du week-end", Occasion::casual, {}, {}},
        Reading{"un look pro", Occasion::office, {}, {}},
        Reading{"pour le travail, pas de bureau", std::nullopt, {}, {}},
        Reading{"pas de sport", std::nullopt, {}, {}},
        Reading{"promenade", Occasion::casual, {}, {}},
        Reading{"sportswear", std::nullopt, {}, {}}));

INSTANTIATE_TEST_SUITE_P(
    PaletteKeys, WishReadings,
    ::testing::Values(
        Reading{"un pull marine pour le bureau, sans baskets ni jean", Occasion::office, {"bleu", "pull"},
                {"baskets", "jean"}},
        Reading{"pull mérinos", {}, {"mérinos"}, {}},
        Reading{"pull en laine mérinos", {}, {"mérinos"}, {}},
        Reading{"maille merino", {}, {"mérinos"}, {}},
        Reading{"pull demi-zip", {}, {"demi-zip"}, {}},
        Reading{"pull à col demi zip", {}, {"demi-zip"}, {}},
        Reading{"half-zip", {}, {"demi-zip"}, {}},
        Reading{"quarterzip", {}, {"demi-zip"}, {}},
        Reading{"1/4 zip", {}, {"demi-zip"}, {}},
        Reading{"demi zippé", {}, {"demi-zip"}, {}},
        Reading{"tee-shirt blanc", {}, {"blanc", "t shirt"}, {}},
        Reading{"T-shirt", {}, {"t shirt"}, {}},
        Reading{"une baseball cap", {}, {"casquette"}, {}},
        Reading{"être à l’aise", {}, {"confort"}, {}},
        Reading{"près du corps", {}, {"ajusté"}, {}},
        Reading{"bien couvert", {}, {"chaud"}, {}},
        Reading{"des chemises", {}, {"chemise"}, {}},
        Reading{"sobre et sombre, coupe droite", {}, {"sobre", "sombre", "droit"}, {}},
        Reading{"rayé", {}, {"motif"}, {}},
        Reading{"oversized mais pas de jean", {}, {"oversize"}, {"jean"}},
        Reading{"violet", {}, {}, {}}));

TEST(StyleWish, EmptyTextGivesTheEmptyWish) {
    for (const char* text : {"", "   ", " \n\t "}) {
        const StyleWish wish(text);
        EXPECT_EQ(wish, StyleWish()) << "«" << text << "»";
        EXPECT_EQ(wish.summary(), "");
        const std::vector<Garment> all{piece("Baskets"), piece("Pull", "bleu")};
        EXPECT_EQ(wish.apply(all), all);
        EXPECT_EQ(wish.bonus(all[1]), 0.0);
        EXPECT_TRUE(wish.matches(all[1]).empty());
    }
}

TEST(StyleWish, RawIsTrimmedAndCutAtTwoHundredTwentyCharacters) {
    EXPECT_EQ(StyleWish("  \n du bleu \t").raw, "du bleu");

    const std::string head(215, 'a');
    EXPECT_EQ(StyleWish(head + " noir").prefer, Keys{"noir"});   // 220 characters, the key is kept
    EXPECT_EQ(StyleWish(head + "a noir").prefer, Keys{});        // the key falls beyond the cut
    EXPECT_EQ(StyleWish(head + "a noir").raw.size(), 220u);

    // Characters, not bytes: 230 "é" keep 220 of them.
    std::string accents;
    for (int i = 0; i < 230; ++i) accents += "é";
    EXPECT_EQ(StyleWish(accents).raw, accents.substr(0, 440));
}

TEST(StyleWish, Summary) {
    struct Case {
        const char* text;
        const char* summary;
    };
    for (const Case& c : {
             Case{"un pull marine pour le bureau, sans baskets ni jean", "Bureau · Bleu, Pull · Sans baskets ni jean"},
             Case{"bleu noir blanc gris", "Bleu, Noir, Blanc"},
             Case{"sans noir", "Sans noir"},
             Case{"sport", "Sport"},
             Case{"soirée chic", "Habillé"},
             Case{"décontracté, t-shirt", "Décontracté · T Shirt"},
             Case{"pull mérinos demi-zip", "Mérinos, Demi-zip"},
             Case{"ajusté, sans mérinos", "Ajusté · Sans mérinos"},
         }) {
        EXPECT_EQ(StyleWish(c.text).summary(), c.summary) << c.text;
    }
}

TEST(StyleWish, PaletteHasThirtyNineKeysColoursFirst) {
    const auto palette = StyleWish::palette();
    ASSERT_EQ(palette.size(), 39u);
    EXPECT_EQ(palette[0].key, "bleu");
    EXPECT_EQ(palette[8].key, "rouge");
    EXPECT_EQ(palette[29].key, "mérinos");
    EXPECT_EQ(palette[38].key, "droit");
}

TEST(StyleWish, Terms) {
    EXPECT_EQ(StyleWish::terms("Pull en laine Mérinos"), " merinos ");
    EXPECT_EQ(StyleWish::terms("«Bleu»"), "  bleu  ");
    EXPECT_EQ(StyleWish::terms(""), "  ");
    EXPECT_EQ(StyleWish::terms("œil-de-perdrix"), "  il de perdrix ");
}

struct KeyCase {
    const char* key;
    Garment garment;
    bool matches;
};

Garment with(Garment g, void (*edit)(Garment&)) {
    edit(g);
    return g;
}

TEST(StyleWish, GarmentMatchesKey) {
    const KeyCase cases[] = {
        {"chemise", piece("Chemisette lin"), false},
        {"chemise", piece("Chemise oxford"), true},
        {"bleu", piece("Pantalon", "Bleu marine"), true},
        {"sombre", piece("Pantalon", "Bleu marine"), true},
        {"rose", piece("Pull", "Rose poudré"), true},
        {"clair", piece("Pull", "Rose poudré"), true},
        {"noir", piece("Pull", "Noirâtre"), true},
        {"noir", piece("Pull noir", "Rouge"), false},
        {"pull", piece("Pullover marine"), true},
        {"pull", piece("Sweat", "pull"), false},
        {"jean", piece("Jean brut"), true},
        {"sobre", piece("Pull", "Gris"), true},
        {"sobre", piece("Pull rayé", "Gris"), false},
        {"sobre", piece("Pull", "Rouge"), false},
        {"mérinos", piece("Pull en laine mérinos"), true},
        {"mérinos", with(piece("Pull col rond"), [](Garment& g) { g.material = "Mérinos"; }), true},
        {"mérinos", with(piece("Pull"), [](Garment& g) { g.modelName = "Merino 200"; }), true},
        {"mérinos", piece("Pull col rond"), false},
        {"demi-zip", piece("Pull half-zip"), true},
        {"demi-zip", piece("Pull zippé"), false},
        {"manteau", piece("Doudoune", "", Category::outerwear), true},
        {"manteau", piece("Veste de costume"), false},
        {"bonnet", piece("Bonnet en laine", "", Category::accessory), true},
        {"bonnet", piece("Bonnet", "", Category::top), false},
        {"casquette", piece("Casquette", "", Category::accessory), true},
        {"chaussettes", piece("Chaussettes rayées", "", Category::accessory), true},
        {"maille", piece("Cardigan", "", Category::knit), true},
        {"maille", piece("Maille fine", "", Category::top), false},
        {"motif", piece("T-shirt imprimé"), true},
        {"motif", piece("Chemise à carreaux"), true},
        {"motif", piece("Chemise unie"), false},
        {"chaud", with(piece("Pull"), [](Garment& g) { g.warmth = 3; }), true},
        {"chaud", with(piece("Pull"), [](Garment& g) { g.warmth = 2; }), false},
        {"leger", with(piece("T-shirt"), [](Garment& g) { g.warmth = 1; }), true},
        {"leger", with(piece("T-shirt"), [](Garment& g) { g.warmth = 2; }), false},
        {"confort", piece("Sweat capuche"), true},
        {"confort", with(piece("Chemise"), [](Garment& g) { g.fitLabel = "Oversize"; }), true},
        {"confort", piece("Chemise"), false},
        {"ample", with(piece("Pantalon"), [](Garment& g) { g.fitLabel = "Ample"; }), true},
        {"ample", piece("Pantalon ample"), false},
        {"ajusté", with(piece("Chemise"), [](Garment& g) { g.fitLabel = "Slim"; }), true},
        {"oversize", with(piece("Pull"), [](Garment& g) { g.fitLabel = "Ample"; }), false},
        {"droit", with(piece("Jean"), [](Garment& g) { g.fitLabel = "Coupe droite"; }), true},
        {"droit", piece("Jean droit"), false},
        {"violet", piece("Pull", "Violet"), false},
        {"", piece("Pull"), false},
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(StyleWish::matches(c.key, c.garment), c.matches)
            << c.key << " / " << c.garment.name << " / " << c.garment.color;
    }
}

TEST(StyleWish, BonusMatchesAndApply) {
    const StyleWish wish("pull bleu sombre");
    ASSERT_EQ(wish.prefer, (Keys{"bleu", "sombre", "pull"}));
    EXPECT_EQ(wish.bonus(piece("Pull", "Bleu marine")), 10.0);  // three keys, capped
    EXPECT_EQ(wish.bonus(piece("Pull", "Bleu")), 10.0);         // two keys, capped
    EXPECT_EQ(wish.bonus(piece("Pull", "Rouge")), 6.5);
    EXPECT_EQ(wish.bonus(piece("Chemise", "Rouge")), 0.0);
    EXPECT_EQ(wish.matches(piece("Pull", "Bleu marine")), (Keys{"bleu", "sombre", "pull"}));
    EXPECT_EQ(wish.matches(piece("Chemise", "Noir")), Keys{"sombre"});

    const StyleWish avoid("sans baskets ni noir");
    const std::vector<Garment> all{piece("Baskets blanches"), piece("Chemise", "Blanc"), piece("Pull", "Noir"),
                                   piece("Chino", "Beige")};
    EXPECT_EQ(avoid.apply(all), (std::vector<Garment>{all[1], all[3]}));
}

TEST(StyleWish, EqualWishesHashEqually) {
    const StyleWish a("du bleu au bureau"), b("Du bleu au bureau  ");
    EXPECT_NE(a, b);  // raw differs by case
    EXPECT_EQ(StyleWish("du bleu au bureau"), a);
    EXPECT_EQ(std::hash<StyleWish>{}(StyleWish("du bleu au bureau")), std::hash<StyleWish>{}(a));
    const std::unordered_set<StyleWish> set{a, b, a};
    EXPECT_EQ(set.size(), 2u);
}

}  // namespace

namespace {

// The plain reading of the rules, a backward text search per synonym, to hold the parser to.
int referencePolarity(const std::string& folded, const std::vector<std::string>& synonyms) {
    static const brindlery::platform::text::Regex negation(
        R"(\b(sans|evite|eviter|pas|ni|sauf|exclure|aucun|aucune|zero)( de| du| d| le| la| les| des| un| une| trop| en| couleur){0,2}$)");
    for (const std::string& synonym : synonyms) {
        const std::size_t at = folded.rfind(" " + synonym + " ");
        if (at == std::string::npos) continue;
        const std::size_t from = at > 28 ? at - 28 : 0;
        return negation.contains(folded.substr(from, at - from)) ? -1 : 1;
    }
    return 0;
}

TEST(StyleWish, AgreesWithABackwardTextSearch) {
    const char* texts[] = {
        "«Bleu» ou gris, pas de t-shirt mais un tee shirt blanc",
        "pas de baskets baskets sans baskets",
        "chaud chaud bien couvert mais pas bien couvert",
        "a l aise a l a l aise pas à l'aise",
        "pres du corps près du  corps, sans près-du-corps",
        "1 2 zip 1 4 zip half zip sans demi zip",
        "t shirt t t shirt shirt",
        "...baseball cap ! sans cap, pas de baseball",
        "merino merinos pull merinos sans mérinos",
        "noir sans noir noir pas",
        "sans, noir",
        "ni",
    };
    for (const char* text : texts) {
        const StyleWish wish(text);
        const std::string folded = StyleWish::terms(wish.raw);
        Keys prefer, avoid;
        for (const auto& entry : StyleWish::palette()) {
            const int sign = referencePolarity(folded, entry.synonyms);
            if (sign < 0) avoid.push_back(entry.key);
            if (sign > 0) prefer.push_back(entry.key);
        }
        EXPECT_EQ(wish.prefer, prefer) << text;
        EXPECT_EQ(wish.avoid, avoid) << text;
    }
}

}  // namespace
