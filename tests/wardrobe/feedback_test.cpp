/*
 * Pins down how Feedback reads a free French comment and turns it into garment settings.
 * Feedback::applying returns a garment that carries the comment as typed, with changes only to the
 * settings it understood. Most tests are tables that apply each comment to a starting garment and
 * compare the result. The last ones call the smaller readers directly, with text already
 * lowercased and stripped of accents, and feed in long or malformed input.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "wardrobe/feedback.hpp"

namespace brindlery::wardrobe {
namespace {

using model::Category;
using model::Garment;
using model::Season;
using Seasons = std::optional<std::vector<Season>>;

// The defaults sit mid-scale: warmth 2 can move up to 4 or down to 0 and formality 1 can move
// either way, so a wrong reading shows.
Garment piece(Category category = Category::top, std::int64_t warmth = 2, std::int64_t formality = 1) {
    Garment g;
    g.id = "g";
    g.name = "Pièce";
    g.category = category;
    g.warmth = warmth;
    g.formality = formality;
    return g;
}

TEST(Feedback, ReadsTheExampleComment) {
    // Top, warmth 1, formality 1 and waterproof all differ from what the comment says, so every
    // expected value below proves a change. The "Pas" in the last sentence must reach only the
    // waterproofing.
    Garment g = piece(Category::top, 1, 1);
    g.waterproof = true;
    const std::string comment = "C’est un pull très chaud, pour le bureau, uniquement en hiver. Pas imperméable.";
    Garment r = Feedback::applying(comment, g);
    EXPECT_EQ(r.category, Category::knit);
    EXPECT_EQ(r.warmth, 4);
    EXPECT_EQ(r.formality, 2);
    EXPECT_EQ(r.preferredSeasons, Seasons({Season::winter}));
    EXPECT_EQ(r.excludedSeasons, Seasons({Season::spring, Season::summer, Season::autumn}));
    EXPECT_FALSE(r.waterproof);
    EXPECT_EQ(r.feedback, comment);
}

TEST(Feedback, EmptyCommentOnlySetsTheText) {
    Garment g = piece();
    g.preferredSeasons = std::vector<Season>{Season::summer};
    Garment r = Feedback::applying("", g);
    Garment expected = g;
    // Here an empty comment is stored as an empty string, not as nullopt. Comparing whole garments
    // also shows that the preferred summer survives.
    expected.feedback = "";
    EXPECT_EQ(r, expected);
    // Text it does not understand behaves the same, and the comment is kept as typed.
    expected.feedback = "  Rien à dire 42 ";
    EXPECT_EQ(Feedback::applying("  Rien à dire 42 ", g), expected);
}

// nullopt in a column means the list must end up unset; it does not mean the column is skipped.
struct SeasonCase {
    const char* comment;
    Seasons preferred;
    Seasons excluded;
};

TEST(Feedback, SeasonsByTable) {
    Garment g = piece();
    // Starting with autumn preferred and spring excluded tells two outcomes apart: a comment that
    // says nothing about seasons keeps both lists, while one that does replaces both.
    g.preferredSeasons = std::vector<Season>{Season::autumn};
    g.excludedSeasons = std::vector<Season>{Season::spring};
    const Seasons kept = g.preferredSeasons, keptOut = g.excludedSeasons;
    // "Pas en été" drops the old autumn and spring as well. Exclusion wins when summer is both
    // wanted and refused. "J’ai été déçu" uses été as a verb, and "Hiver ? Oui." is a question, so
    // both change nothing. "Toute l’année" clears both lists. Results come in calendar order, so
    // winter and spring are expected as spring, winter.
    const SeasonCase cases[] = {
        {"Pas en été.", std::nullopt, Seasons({Season::summer})},
        {"Uniquement en hiver", Seasons({Season::winter}), Seasons({Season::spring, Season::summer, Season::autumn})},
        {"En hiver seulement", Seasons({Season::winter}), Seasons({Season::spring, Season::summer, Season::autumn})},
        {"Pas seulement en été", kept, keptOut},
        {"Surtout en été, pas en été", std::nullopt, Seasons({Season::summer})},
        {"J’ai été déçu", kept, keptOut},
        {"un haut d’été", Seasons({Season::summer}), std::nullopt},
        {"Toute l’année", std::nullopt, std::nullopt},
        {"Pas toute l’année", kept, keptOut},
        {"à la fin de l’été", Seasons({Season::summer}), std::nullopt},
        {"Printanier et automnal", Seasons({Season::spring, Season::autumn}), std::nullopt},
        {"Hiver ? Oui.", kept, keptOut},
        {"Jamais en hiver ni au printemps", std::nullopt, Seasons({Season::spring, Season::winter})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        Garment r = Feedback::applying(c.comment, g);
        EXPECT_EQ(r.preferredSeasons, c.preferred);
        EXPECT_EQ(r.excludedSeasons, c.excluded);
    }
}

// All four settings are checked on each row, so a row about warmth also proves that the category,
// formality and waterproofing stayed put.
struct SettingCase {
    const char* comment;
    Category category;
    std::int64_t warmth;
    std::int64_t formality;
    bool waterproof;
};

TEST(Feedback, WarmthFormalityWaterproofAndCategoryByTable) {
    // A casual, not waterproof top of warmth 2.
    const Garment g = piece();
    // "léger" gives 1 and "très léger" 0; "chaud" gives 3 and "super chaud" 4. Two different
    // values cancel out, while "sport, très sport" agrees on 0. A category needs a phrase such as
    // "C’est un" or "Ce", so "Pull chaud" stays a top. When two are stated the last one holds:
    // pull, then robe, gives onePiece. The misspelt "pantlon" still reads as a bottom.
    const SettingCase cases[] = {
        {"Très léger", Category::top, 0, 1, false},
        {"léger", Category::top, 1, 1, false},
        {"chaud", Category::top, 3, 1, false},
        {"super chaud", Category::top, 4, 1, false},
        {"Quand il fait chaud", Category::top, 2, 1, false},
        {"à la fin de l’été", Category::top, 1, 1, false},  // the summer default, not «fin»
        {"fin de saison", Category::top, 2, 1, false},
        {"léger et chaud", Category::top, 2, 1, false},      // two values: unchanged
        {"Sport mais habillé", Category::top, 2, 1, false},
        {"sport, très sport", Category::top, 2, 0, false},
        {"pas habillé", Category::top, 2, 1, false},
        {"Imperméable", Category::top, 2, 1, true},
        {"peut-être imperméable", Category::top, 2, 1, false},
        {"Chaud ? Oui.", Category::top, 2, 1, false},
        {"C’est un t-shirt", Category::top, 2, 1, false},
        {"C’est un t rex", Category::top, 2, 1, false},
        {"C’est un pull col roulé", Category::top, 2, 1, false},
        {"Ce pull gratte", Category::knit, 2, 1, false},
        {"Pull chaud", Category::top, 3, 1, false},
        {"C’est une veste. C’est un manteau", Category::outerwear, 2, 1, false},
        {"C’est un pull. C’est une robe", Category::onePiece, 2, 1, false},
        {"Il s’agit d’une paire de chaussures", Category::top, 2, 1, false},
        {"Ces chaussures sont étanches", Category::shoes, 2, 1, true},
        {"C’est un pantlon", Category::bottom, 2, 1, false},
        {"2 saisons", Category::top, 2, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        Garment r = Feedback::applying(c.comment, g);
        EXPECT_EQ(r.category, c.category);
        EXPECT_EQ(r.warmth, c.warmth);
        EXPECT_EQ(r.formality, c.formality);
        EXPECT_EQ(r.waterproof, c.waterproof);
    }

    // The table's garment is not waterproof, so it cannot show a removal; this copy starts at
    // true. The second comment says both things, and the starting value remains.
    Garment wet = g;
    wet.waterproof = true;
    EXPECT_FALSE(Feedback::applying("pas imperméable", wet).waterproof);
    EXPECT_TRUE(Feedback::applying("imperméable ; pas imperméable", wet).waterproof);
}

TEST(Feedback, SeasonsHintAtTheWarmthOnlyWhenNothingElseDoes) {
    struct Case { const char* comment; Category category; std::int64_t warmth, expected; };
    // Winter takes a knit from 2 to 3 and summer takes it from 3 to 1, but "léger" overrides the
    // winter hint and gives 1. An accessory is not touched by summer. The hint follows the seasons
    // left as preferred, so a summer that is also refused gives none.
    const Case cases[] = {
        {"Uniquement en hiver", Category::knit, 2, 3},
        {"Uniquement en hiver, léger", Category::knit, 2, 1},
        {"Uniquement en hiver", Category::top, 2, 2},       // only layers get warmer
        {"Pour l’été", Category::knit, 3, 1},
        {"Pour l’été", Category::accessory, 3, 3},
        {"Surtout en été, pas en été", Category::knit, 3, 3},  // nothing left preferred
        {"Toute l’année", Category::knit, 3, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(Feedback::applying(c.comment, piece(c.category, c.warmth)).warmth, c.expected);
    }
}

TEST(Feedback, InternalReaders) {
    EXPECT_EQ(Feedback::normalised("Été TRÈS Chaud"), "ete tres chaud");
    // The category noun counts only after an introduction such as "c est" or "cette"; "un pull"
    // alone states nothing, and an introduction with no noun after it must also return nullopt.
    EXPECT_EQ(Feedback::statedCategory("c est bien un jean"), Category::bottom);
    EXPECT_EQ(Feedback::statedCategory("cette chaussures"), Category::shoes);
    EXPECT_EQ(Feedback::statedCategory("c est une chaussure"), std::nullopt);  // plural only
    EXPECT_EQ(Feedback::statedCategory("un pull"), std::nullopt);
    EXPECT_EQ(Feedback::statedCategory("ces "), std::nullopt);
    // The second argument is the text just before the word. After "il a deja", "ete" is a past
    // participle; after "pour l" it is the season.
    EXPECT_EQ(Feedback::season("ete", "il a deja"), std::nullopt);
    EXPECT_EQ(Feedback::season("ete", "pour l"), Season::summer);
    EXPECT_EQ(Feedback::season("hivernale", ""), Season::winter);
    EXPECT_EQ(Feedback::season("saison", ""), std::nullopt);
}

TEST(Feedback, LongOrOddInputNeverFails) {
    std::string longComment;
    // Repeats a comment with negations, adverbs and several clauses 200 times, so that length and
    // clause count are stressed together.
    for (int i = 0; i < 200; ++i) longComment += "pas très chaud en été, sauf pour le bureau ; ";
    EXPECT_NO_THROW(Feedback::applying(longComment, piece()));
    // The bytes 0xff and 0xfe never occur in valid UTF-8, so the reader must get past broken text
    // and control characters without throwing.
    EXPECT_NO_THROW(Feedback::applying(std::string("\xff\xfe été \x01\n\n!!;", 14), piece()));
    // The leading ligature must not stop the words after it from being read.
    EXPECT_EQ(Feedback::applying("Œuvre d’été", piece()).preferredSeasons, Seasons({Season::summer}));
}

}  // namespace
}  // namespace brindlery::wardrobe
