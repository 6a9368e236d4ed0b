#include "engine/explanation.hpp"

#include <algorithm>
#include <limits>

#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include "engine/stylist.hpp"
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
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace {

class ExplanationTest : public ::testing::Test {
protected:
    brindlery::platform::dates::ScopedDeviceTimeZone zone{brindlery::platform::dates::TimeZone::utc()};

    const Date monday = noon(2025, 3, 3);
    const Date tuesday = noon(2025, 3, 4);
    const Date thursday = noon(2025, 3, 6);

    static Look look(std::vector<Garment> items, std::vector<Category> missing = {}) {
        Look l;
        l.items = std::move(items);
        l.missing = std::move(missing);
        return l;
    }

    static StyleExplanation explain(const Look& l, const Forecast& f, Date date, Occasion occasion = Occasion::casual,
                                    const std::vector<std::string>& recent = {},
                                    const std::set<std::string>& pinned = {}, const StyleWish& wish = StyleWish()) {
        return Stylist::explain(l, f, occasion, date, recent, pinned, wish);
    }
};

TEST_F(ExplanationTest, NumberAndQuote) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<double, const char*> numbers[] = {{-3, "-3"}, {0, "0"}, {17.4, "17"}, {-0.4, "0"}, {2.5, "3"},
        {-2.5, "-3"}, {9999.4, "9999"}, {10000, "?"}, {-10000, "?"}, {inf, "?"},
        {std::numeric_limits<double>::quiet_NaN(), "?"}};
    for (const auto& [value, text] : numbers) EXPECT_EQ(number(value), text) << value;

    EXPECT_EQ(quote(wearable("a", Category::top, "Chemise  blanche\nen lin")), "« Chemise blanche en lin »");
    EXPECT_EQ(quote(wearable("b", Category::outerwear, "  \t ")), "« Veste ou manteau »");
    const std::string longName(100, 'x');
    EXPECT_EQ(quote(wearable("c", Category::top, longName)), "« " + std::string(72, 'x') + " »");
    EXPECT_EQ(quote(wearable("d", Category::top, std::string(71, 'e') + "é" + "zz")),
              "« " + std::string(71, 'e') + "é" + " »");
}

TEST_F(ExplanationTest, ColdCautions) {
    // Without wind, 3 to 9 °C feels like 4.8 °C, which is not very cold; the wind makes it 0.8 °C.
    const Forecast cold = weather(3, 9, 0, 35);
    const Garment coat = wearable("coat", Category::outerwear, "Manteau", 2);
    const Garment top = wearable("top", Category::top, "Chemise", 1);

    EXPECT_THAT(explain(look({top, coat}), cold, monday).cautions,
                Contains("« Manteau » risque de ne pas suffire par ce froid. Prévois une couche chaude."));
    EXPECT_THAT(explain(look({top}), cold, monday).cautions,
                Contains("De 3 à 9 °C sans manteau dans cette tenue. Prévois une couche chaude."));
    EXPECT_THAT(explain(look({top}, {Category::outerwear}), cold, monday).cautions,
                ElementsAre("À compléter avec les éléments manquants (veste ou manteau)."));
    EXPECT_THAT(explain(look({top}), weather(3, 9), monday).cautions, ::testing::IsEmpty());
    Garment warmCoat = coat;
    warmCoat.warmth = 3;
    EXPECT_THAT(explain(look({top, warmCoat}), cold, monday).cautions, ::testing::IsEmpty());
}

TEST_F(ExplanationTest, LayerAndTemperatureReasons) {
    const Garment jacket = wearable("jacket", Category::outerwear, "Veste", 1);
    const Garment top = wearable("top", Category::top, "Chemise", 3);
    StyleExplanation wide = explain(look({top, jacket}), weather(12, 24), monday);
    EXPECT_THAT(wide.reasons, Contains("De 12 à 24 °C ce lundi. Retire « Veste » quand la température monte."));
    EXPECT_EQ(wide.headline, "Une couche à retirer");
    StyleExplanation narrow = explain(look({top, jacket}), weather(12, 21), monday);
    EXPECT_THAT(narrow.reasons, Not(Contains(::testing::HasSubstr("Retire"))));
    EXPECT_EQ(narrow.headline, "La tenue de lundi");

    const Garment knit = wearable("knit", Category::knit, "Pull", 3);
    const Garment coat = wearable("coat", Category::outerwear, "Manteau", 4);
    StyleExplanation freezing = explain(look({top, knit, coat}), weather(-2, 4), monday);
    EXPECT_THAT(freezing.reasons, Contains("De -2 à 4 °C ce lundi, superpose « Pull » et « Manteau »."));
    EXPECT_EQ(freezing.headline, "Deux couches pour le froid");

    EXPECT_THAT(explain(look({top, jacket}), weather(14, 18, 0, 40.4), monday).reasons,
                Contains("Avec un vent annoncé à 40 km/h, garde « Veste » en couche supplémentaire."));

    Garment linen = wearable("linen", Category::top, "Chemise", 0);
    linen.material = "Lin";
    StyleExplanation hot = explain(look({linen}), weather(22, 30), monday);
    EXPECT_THAT(hot.reasons, Contains("Jusqu’à 30 °C ce lundi. J’ai retenu « Chemise ». Sa fiche mentionne du lin."));
    EXPECT_EQ(hot.headline, "De la légèreté pour lundi");
    EXPECT_THAT(explain(look({wearable("tee", Category::top, "T-shirt", 1)}), weather(22, 30), monday).reasons,
                Contains("Jusqu’à 30 °C ce lundi. J’ai retenu « T-shirt ». Sa fiche la classe parmi les pièces "
                         "légères."));

    // No main piece is light enough: falls to the matching-warmth row (shoes want 1 at 20 to 26 °C).
    const Garment shoes = wearable("shoes", Category::shoes, "Derbies", 1);
    EXPECT_THAT(explain(look({wearable("t", Category::top, "Pull", 3), shoes}), weather(20, 26), monday).reasons,
                Contains("Ce lundi, de 20 à 26 °C, je mise sur une pièce légère comme « Derbies »."));
}

TEST_F(ExplanationTest, HeatCaution) {
    const Garment warmTop = wearable("top", Category::top, "Pull", 3);
    const Garment warmKnit = wearable("knit", Category::knit, "Gilet", 3);
    EXPECT_THAT(explain(look({warmTop}), weather(18, 25), monday).cautions,
                Contains("Avec 25 °C au plus chaud, « Pull » risque de tenir chaud."));
    EXPECT_THAT(explain(look({warmKnit}), weather(18, 25), monday).cautions, ::testing::IsEmpty());
}

TEST_F(ExplanationTest, RainAndSnow) {
    Garment imper = wearable("imper", Category::outerwear, "Imper", 1);
    imper.waterproof = true;
    const Garment umbrella = wearable("u", Category::accessory, "Parapluie");
    const Garment jacket = wearable("jacket", Category::outerwear, "Veste", 1);

    StyleExplanation drizzle = explain(look({imper}), weather(10, 14, 30, 0, 51), thursday);
    EXPECT_THAT(drizzle.reasons, Contains("Des averses annoncées ce jeudi. « Imper » est indiquée comme imperméable."));
    EXPECT_EQ(drizzle.headline, "Une couche pour la pluie");
    EXPECT_THAT(explain(look({imper}), weather(10, 14, 60), thursday).reasons,
                Contains("60 % de risque de pluie ce jeudi. « Imper » est indiquée comme imperméable."));
    EXPECT_THAT(explain(look({imper}), weather(10, 14, 130), thursday).reasons,
                Contains("100 % de risque de pluie ce jeudi. « Imper » est indiquée comme imperméable."));
    EXPECT_THAT(explain(look({jacket, umbrella}), weather(10, 14, 60), thursday).reasons,
                Contains("Pour les averses, garde ton parapluie « Parapluie » à portée de main."));
    EXPECT_THAT(explain(look({jacket}), weather(10, 14, 60), thursday).cautions,
                Contains("Pluie possible sans veste indiquée comme imperméable. Pense au parapluie."));

    StyleExplanation snow = explain(look({imper}), weather(-3, 1, 90, 0, 73), thursday);
    EXPECT_THAT(snow.cautions, Contains("Neige annoncée, vérifie l’adhérence de tes chaussures."));
    EXPECT_THAT(snow.reasons, Not(Contains(::testing::HasSubstr("pluie"))));
    EXPECT_THAT(snow.cautions, Not(Contains(::testing::HasSubstr("Pluie"))));
}

TEST_F(ExplanationTest, TopAndBottomTogether) {
    struct Case {
        Garment top, bottom;
        std::string first;
        std::string headline;
    };
    Garment sweat = wearable("sweat", Category::top, "Sweat", 2, 1, "Vert");
    sweat.fitLabel = "Oversize";
    Garment jean = wearable("jean", Category::bottom, "Jean", 2, 1, "Rouge");
    jean.fitLabel = "Slim";
    const Case cases[] = {
        {wearable("s", Category::top, "Chemise blanche", 2, 1, "Blanc"),
         wearable("p", Category::bottom, "Pantalon marine", 2, 1, "Bleu marine"),
         "« Chemise blanche » apporte une touche claire qui contraste avec « Pantalon marine ».",
         "Contraste clair et foncé"},
        {wearable("s", Category::top, "Polo marine", 2, 1, "Bleu marine"),
         wearable("p", Category::bottom, "Pantalon marine", 2, 1, "Bleu marine"),
         "Associe « Polo marine » et « Pantalon marine » pour garder la même dominante de couleur en haut et en bas.",
         "Ton sur ton"},
        {wearable("s", Category::top, "Pull", 2, 1, "Rouge"), wearable("p", Category::bottom, "Chino", 2, 1, "Gris"),
         "La teinte neutre de « Chino » laisse ressortir la couleur de « Pull ».", "Une touche de couleur"},
        {sweat, jean, "La coupe oversize de « Sweat » s’équilibre avec la coupe ajustée de « Jean ».",
         "La tenue de lundi"},
    };
    for (const Case& c : cases) {
        const StyleExplanation e = explain(look({c.top, c.bottom}), weather(12, 16), monday);
        ASSERT_FALSE(e.reasons.empty()) << c.first;
        EXPECT_THAT(e.reasons, Contains(c.first));
        if (c.headline != "La tenue de lundi") {
            EXPECT_EQ(e.reasons.front(), c.first);
        }
        EXPECT_EQ(e.headline, c.headline) << c.first;
    }

    // A one-piece outfit: no pairing sentence, but the shoes still echo its colour.
    const Garment dress = wearable("dress", Category::onePiece, "Robe", 2, 1, "Noir");
    const Garment shoes = wearable("shoes", Category::shoes, "Derbies", 2, 1, "Noir");
    const StyleExplanation one = explain(look({dress, shoes}), weather(12, 16), monday);
    EXPECT_THAT(one.reasons, Contains("« Derbies » reprend la teinte de « Robe » pour créer un rappel de couleur."));
    EXPECT_EQ(one.headline, "La tenue de lundi");
}

TEST_F(ExplanationTest, CutClashCaution) {
    Garment wide = wearable("top", Category::top, "T-shirt", 2);
    wide.fitLabel = "Oversize";
    Garment slim = wearable("knit", Category::knit, "Cardigan", 2);
    slim.fitLabel = "Ajusté";
    EXPECT_THAT(explain(look({wide, slim}), weather(12, 16), monday).cautions,
                ElementsAre("Vérifie que la coupe ajustée de « Cardigan » laisse de la place pour la couche oversize."));
}

TEST_F(ExplanationTest, OccasionSentences) {
    const Garment top = wearable("top", Category::top, "T-shirt", 2, 1);
    const Garment sneakers = wearable("shoes", Category::shoes, "Baskets", 2, 0);
    const Garment jacket = wearable("jacket", Category::outerwear, "Veste", 2, 1);
    StyleExplanation sport = explain(look({top, sneakers}), weather(12, 16), monday, Occasion::sport);
    EXPECT_THAT(sport.cautions,
                Contains("Tenue de détente proposée. Toutes les pièces ne sont pas classées pour le sport."));
    EXPECT_THAT(sport.reasons, Contains("Pour le sport, « Baskets » donne une note sportive à l’ensemble."));
    EXPECT_THAT(explain(look({jacket, sneakers}), weather(12, 16), monday, Occasion::sport).cautions,
                ::testing::IsEmpty());

    Garment favoured = sneakers;
    favoured.feedback = "Parfait pour le sport";
    EXPECT_THAT(explain(look({top, favoured}), weather(12, 16), monday, Occasion::sport).reasons,
                Contains("Ton commentaire recommande « Baskets » pour le sport."));

    Garment warned = top;
    warned.feedback = "Pas au sport";
    EXPECT_THAT(explain(look({warned}), weather(12, 16), monday, Occasion::sport).cautions,
                Contains("Ton commentaire déconseille « T-shirt » pour ce contexte."));
}

TEST_F(ExplanationTest, PersonalSettings) {
    Garment top = wearable("top", Category::top, "Chemise", 3, 1);
    top.favorite = true;
    top.preferredSeasons = std::vector<Season>{Season::spring};
    Garment bottom = wearable("bottom", Category::bottom, "Chino", 3, 1);
    bottom.preferredSeasons = std::vector<Season>{Season::winter};
    Garment old = wearable("old", Category::top, "Polo", 3, 1);
    old.available = false;
    old.excludedSeasons = std::vector<Season>{Season::spring};

    const StyleExplanation e = explain(look({old, top, bottom}), weather(20, 24), monday, Occasion::office,
                                       {"old", "top"}, {"top"});
    EXPECT_THAT(e.cautions, ElementsAre("« Polo » figure dans cette tenue malgré ton exclusion pour cette saison.",
                                        "« Polo » est actuellement indisponible.",
                                        "« Chino » est hors de tes saisons préférées."));
    EXPECT_THAT(e.reasons, ElementsAre("Tenue composée autour de « Chemise », que tu as épinglée.",
                                       "« Chemise » fait partie de tes favoris.",
                                       "Pour varier, « Chino » ne figurait pas dans tes sélections récentes."));
    // Without the out-of-season bottom, the season reason appears instead.
    EXPECT_THAT(explain(look({top}), weather(20, 24), monday, Occasion::office).reasons,
                Contains("« Chemise » fait partie de tes préférences de saison."));
}

TEST_F(ExplanationTest, WishSentencesAndContext) {
    const StyleWish wish("du bleu et des baskets, sans jean");
    ASSERT_EQ(wish.prefer, (std::vector<std::string>{"bleu", "baskets"}));
    const Garment shirt = wearable("shirt", Category::top, "Chemise bleue", 2, 2, "Bleu");
    const StyleExplanation e = explain(look({shirt}), weather(12, 16), monday, Occasion::office, {}, {}, wish);
    EXPECT_EQ(e.reasons.front(), "Pour ton envie « bleu », j’ai retenu « Chemise bleue ».");
    EXPECT_EQ(e.cautions.back(), "Cette tenue ne reprend pas toute ta demande (baskets).");
    EXPECT_THAT(e.context, ::testing::HasSubstr("Envies présentes (bleu). Envies non repérées (baskets). "
                                                "À éviter (jean). "));
}

TEST_F(ExplanationTest, FallbackReason) {
    const StyleExplanation e =
        explain(look({wearable("s", Category::top, "Chemise", 3, 0)}), weather(15, 20), tuesday, Occasion::office);
    EXPECT_THAT(e.reasons, ElementsAre("Pour le bureau ce mardi, pars de « Chemise »."));
    EXPECT_THAT(e.cautions, ::testing::IsEmpty());
}

TEST_F(ExplanationTest, ContextLines) {
    Garment top = wearable("top", Category::top, "Polo", 1, 2, "Bleu marine");
    top.fitLabel = "Ajustée";
    top.favorite = true;
    std::vector<Garment> items{top};
    for (int i = 0; i < 11; ++i) items.push_back(wearable("a" + std::to_string(i), Category::accessory, "Bague", 9, 9));
    const StyleExplanation e =
        explain(look(items, {Category::shoes}), weather(6, 1, 70, 22, 61), noon(2025, 1, 7), Occasion::office);
    const std::string expected = "mardi, Bureau, Hiver, 1 à 6 °C, pluie possible, précipitations 70 %, vent 22 km/h. "
                                 "Manque (Chaussures). Haut, bleu marine, coupe ajustée, chaleur 1/4, soigné, favori";
    EXPECT_EQ(e.context.substr(0, expected.size()), expected);
    // Ten pieces at most: the top and nine accessories, whose out-of-scale figures are left out.
    std::size_t accessories = 0;
    for (std::size_t at = e.context.find(". Accessoire"); at != std::string::npos;
         at = e.context.find(". Accessoire", at + 1)) {
        ++accessories;
    }
    EXPECT_EQ(accessories, 9U);
    EXPECT_TRUE(e.context.ends_with(". Accessoire"));
}

TEST_F(ExplanationTest, EmptyLookAndUnreadableWeather) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const StyleExplanation e = explain(look({}, {Category::top}), weather(nan, nan, 0, nan, 61), monday,
                                       Occasion::casual, {}, {}, StyleWish("baskets"));
    EXPECT_EQ(e.headline, "La tenue de lundi");
    EXPECT_THAT(e.reasons, ::testing::IsEmpty());
    EXPECT_THAT(e.cautions, ElementsAre("À compléter avec les éléments manquants (haut).",
                                        "Pluie possible sans veste indiquée comme imperméable. Pense au parapluie.",
                                        "Cette tenue ne reprend pas toute ta demande (baskets)."));
    EXPECT_EQ(e.context, "lundi, Décontracté, Printemps, ? à ? °C, pluie possible, précipitations 0 %, vent ? km/h. "
                         "Envies non repérées (baskets). Manque (Haut)");

    EXPECT_THAT(explain(look({}), weather(-1e5, -1e5), monday).cautions,
                ElementsAre("De ? à ? °C sans manteau dans cette tenue. Prévois une couche chaude."));
}

}  // namespace
