/*
 * Pins how free text about a garment becomes style facts: a tone, a shade, a canonical colour
 * name, and flags for pattern and linen. The parameterised suite feeds one colour text both to
 * toneOf and, through a garment built by piece, to StyleCue, because the results are independent:
 * a text can have a known tone and no canonical name, or the reverse. The later tests check what
 * that reading rests on, namely the folding of text into framed words, the colour table and the
 * length limits, then the pairing of cuts and the raw values of the enums.
 */
#include "engine/tone.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"

using namespace brindlery::engine;
using brindlery::model::GarmentCut;
using brindlery::engine::testing::piece;
using Shade = StyleCue::Shade;

namespace {

// One row of expectations. An empty canonical means no name of the table was found, which says
// nothing about the other two: "Navy" is neutral and dark without a canonical name, while "Cognac"
// has a name but an unknown tone.
struct ColourCase {
    const char* color;
    Tone tone;
    Shade shade;
    std::optional<std::string> canonical;
};

class ColourTexts : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ColourTexts, ToneShadeAndCanonicalColour) {
    const ColourCase& c = GetParam();
    EXPECT_EQ(toneOf(c.color), c.tone) << c.color;
    // The name stays "Haut" in each row, so a difference between rows can come from the colour
    // text alone.
    const StyleCue cue(piece("Haut", c.color));
    EXPECT_EQ(cue.shade, c.shade) << c.color;
    EXPECT_EQ(cue.color, c.canonical) << c.color;
}

// A compound wins over the words inside it: "Bleu marine" is neutral and dark although "Bleu"
// alone is blue. Case, accents and hyphens do not matter, so "VERT FORET" still yields "vert
// forêt", and "Aigue-marine" is split into two words and read as "marine". Black together with
// white gives "bicolore", in French or in English. A mixed tone does not hide the colour beside
// it, as "Multicolore bleu" shows.
INSTANTIATE_TEST_SUITE_P(
    French, ColourTexts,
    ::testing::Values(
        ColourCase{"Noir et blanc", Tone::neutral, Shade::other, "bicolore"},
        ColourCase{"Bleu marine", Tone::neutral, Shade::dark, "bleu marine"},
        ColourCase{"Bleu-Marine", Tone::neutral, Shade::dark, "bleu marine"},
        ColourCase{"Marine", Tone::neutral, Shade::dark, "marine"},
        ColourCase{"Bleu", Tone::blue, Shade::other, "bleu"},
        ColourCase{"Gris anthracite", Tone::neutral, Shade::dark, "anthracite"},
        ColourCase{"Beige clair", Tone::neutral, Shade::light, "beige"},
        ColourCase{"Gris clair", Tone::neutral, Shade::light, "gris clair"},
        ColourCase{"Vert forêt", Tone::green, Shade::dark, "vert forêt"},
        ColourCase{"VERT FORET", Tone::green, Shade::dark, "vert forêt"},
        ColourCase{"Fuchsia", Tone::unknown, Shade::other, std::nullopt},
        ColourCase{"", Tone::unknown, Shade::other, std::nullopt},
        ColourCase{"Multicolore bleu", Tone::mixed, Shade::other, "bleu"},
        ColourCase{"Imprimé fleuri", Tone::mixed, Shade::other, std::nullopt},
        ColourCase{"Rosé", Tone::red, Shade::other, "rose"},
        ColourCase{"Rose poudré", Tone::red, Shade::other, "rose"},
        ColourCase{"Aigue-marine", Tone::neutral, Shade::dark, "marine"},
        ColourCase{"Écru", Tone::neutral, Shade::light, "écru"},
        ColourCase{"Crème", Tone::neutral, Shade::light, "crème"},
        ColourCase{"Bleu ciel", Tone::blue, Shade::light, "bleu ciel"},
        ColourCase{"Bleu nuit", Tone::blue, Shade::dark, "bleu nuit"},
        ColourCase{"Kaki", Tone::green, Shade::other, "kaki"},
        ColourCase{"Khaki", Tone::green, Shade::other, std::nullopt},
        ColourCase{"Moutarde", Tone::yellow, Shade::other, std::nullopt},
        ColourCase{"Ocre", Tone::yellow, Shade::other, "ocre"},
        ColourCase{"Lilas", Tone::violet, Shade::other, "lilas"},
        ColourCase{"Cognac", Tone::unknown, Shade::other, "cognac"},
        ColourCase{"Doré", Tone::unknown, Shade::other, "doré"},
        ColourCase{"Argenté", Tone::unknown, Shade::other, "argenté"},
        ColourCase{"Denim brut", Tone::blue, Shade::other, std::nullopt},
        ColourCase{"Sable", Tone::unknown, Shade::light, "sable"},
        ColourCase{"Navy", Tone::neutral, Shade::dark, std::nullopt},
        ColourCase{"white / black", Tone::neutral, Shade::other, "bicolore"},
        ColourCase{"Bordeaux foncé", Tone::red, Shade::dark, "bordeaux"}));

// The result carries one space at each end, so searching for " lin " can match a whole word and
// not part of a longer one. Runs of spaces or punctuation shrink to one space, and a text without
// any word leaves just the two framing spaces.
TEST(StyleCue, WordsAreFramedAndFolded) {
    EXPECT_EQ(StyleCue::words("Bleu-Marine"), " bleu marine ");
    EXPECT_EQ(StyleCue::words("T-shirt rayé"), " t shirt raye ");
    EXPECT_EQ(StyleCue::words(""), "  ");
    EXPECT_EQ(StyleCue::words("  !! "), "  ");
    EXPECT_EQ(StyleCue::words("ÉLÉGANTE   chemise"), " elegante chemise ");
}

TEST(StyleCue, ColourTableHasItsThirtySevenNamesCompoundsFirst) {
    const auto table = StyleCue::colors();
    // A fatal check, because the indexes 8 and 13 below would read past the end of a shorter
    // table.
    ASSERT_EQ(table.size(), 37u);
    EXPECT_EQ(table.front().key, " bleu marine ");
    EXPECT_EQ(table.front().name, "bleu marine");
    EXPECT_EQ(table[8].name, "anthracite");
    // Keys are stored folded, in the form that words() produces, while names keep their accents:
    // this entry's key has no accent, but "Écru" is reported as "écru".
    EXPECT_EQ(table[13].key, " ecru ");
    EXPECT_EQ(table.back().name, "doré");
}

TEST(StyleCue, PatternFromName) {
    struct Case {
        const char* name;
        bool pattern;
    };
    // Matching goes by exact word forms, not by stems: "rayée" counts and "rayés" does not,
    // "carreaux" counts and "carreau" does not. Adding a form to the matcher may therefore flip
    // one of the negative rows.
    for (const Case& c : {Case{"Chemise rayée", true}, Case{"Chemises rayés", false}, Case{"Robe fleurie", true},
                          Case{"Pantalon à motifs", true}, Case{"Polo motif chevrons", true},
                          Case{"Pull imprimé", true}, Case{"Chemise à carreaux", true},
                          Case{"Carreau unique", false}, Case{"Chemise oxford", false},
                          Case{"T-shirt rayure", true}}) {
        EXPECT_EQ(StyleCue(piece(c.name)).pattern, c.pattern) << c.name;
    }
}

TEST(StyleCue, LinenFromMaterial) {
    struct Case {
        std::optional<std::string> material;
        bool linen;
    };
    // "lin" and "linen" count as whole words, also after a slash. "Linéaire" and "Lins" merely
    // begin with the same letters and must stay false, as must a garment without a material.
    for (const Case& c : {Case{"Lin et coton", true}, Case{"Linéaire", false}, Case{"100% linen", true},
                          Case{"coton/lin", true}, Case{std::nullopt, false}, Case{"Lins", false}}) {
        auto g = piece("Chemise");
        g.material = c.material;
        EXPECT_EQ(StyleCue(g).linen, c.linen) << c.material.value_or("<absent>");
    }
}

TEST(StyleCue, ReadsOnlyTheFirstCharactersOfEachText) {
    // 119 letters then " noir": the word starts inside the kept 120 characters but is cut.
    auto g = piece(std::string(130, 'x') + " rayé", std::string(119, 'x') + " noir");
    // 157 letters, a space and "lin" make 161 characters, so the last letter of the word falls on
    // the 161st and is lost to the cut.
    g.material = std::string(157, 'x') + " lin";
    const StyleCue cue(g);
    EXPECT_EQ(cue.shade, Shade::other);
    EXPECT_EQ(cue.color, std::nullopt);
    EXPECT_FALSE(cue.pattern);
    EXPECT_FALSE(cue.linen);

    // Accented letters count as one character each, not by their bytes.
    auto accented = piece("Chemise", std::string() + "é" + std::string(113, 'e') + " noir");
    // The colour has 1 + 113 + 5 = 119 characters, so "noir" ends inside the kept 120 and sets the
    // shade.
    EXPECT_EQ(StyleCue(accented).shade, Shade::dark);
}

TEST(StyleCue, ComplementaryCutsInEitherOrder) {
    using C = GarmentCut;
    // A pair needs one loose and one fitted cut, and regular sits on the fitted side. That is why
    // regular with slim is refused below, as is oversized with relaxed. An unknown cut matches
    // nothing here, not even another unknown.
    for (C loose : {C::relaxed, C::oversized}) {
        for (C fitted : {C::slim, C::regular}) {
            EXPECT_TRUE(StyleCue::complementary(loose, fitted));
            EXPECT_TRUE(StyleCue::complementary(fitted, loose));
        }
    }
    EXPECT_FALSE(StyleCue::complementary(C::regular, C::slim));
    EXPECT_FALSE(StyleCue::complementary(C::oversized, C::relaxed));
    EXPECT_FALSE(StyleCue::complementary(C::unknown, C::relaxed));
    EXPECT_FALSE(StyleCue::complementary(C::slim, C::unknown));
    EXPECT_FALSE(StyleCue::complementary(C::unknown, C::unknown));
}

TEST(Tone, RawValuesRoundTrip) {
    // Going through toneCases makes a newly listed tone part of the check without a change here.
    // The capitalised "Neutral" below must give nothing rather than a fallback value.
    for (Tone t : toneCases) EXPECT_EQ(brindlery::model::fromRaw<Tone>(rawValue(t)), t);
    EXPECT_EQ(brindlery::model::fromRaw<Tone>("Neutral"), std::nullopt);
    for (Shade s : shadeCases) EXPECT_EQ(brindlery::model::fromRaw<Shade>(rawValue(s)), s);
}

}  // namespace
