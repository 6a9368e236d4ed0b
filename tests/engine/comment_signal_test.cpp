/*
 * Checks how a free-text French comment on a garment is read as a preference, a warning or
 * neither, for one occasion at a time. The table gives whole comments with their four expected
 * signals and covers sentence splitting, accents and questions. Further tests pin the length limit
 * and the handling of a missing comment. The last large test rebuilds the reading from regular
 * expressions and demands the same answer from commentSignalOf, so a new trigger or link word has
 * to be added in both places.
 */
#include "engine/comment_signal.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "platform/text/regex.hpp"
#include "platform/text/text.hpp"

using namespace brindlery::engine;
using brindlery::model::Occasion;
using brindlery::model::occasionCases;
namespace text = brindlery::platform::text;

namespace {

// Short names keep the four signals of a row readable next to its comment.
constexpr auto P = CommentSignal::preference;
constexpr auto W = CommentSignal::warning;
constexpr auto N = CommentSignal::neutral;

struct Reading {
    std::string comment;
    // Expected signal for office, smart, casual, sport.
    std::array<CommentSignal, 4> signals;
};

// GoogleTest finds this by argument lookup and shows the comment when a case fails, instead of the
// raw bytes of the struct.
void PrintTo(const Reading& r, std::ostream* os) { *os << "«" << r.comment << "»"; }

class CommentReadings : public ::testing::TestWithParam<Reading> {};

TEST_P(CommentReadings, SignalPerOccasion) {
    const Reading& r = GetParam();
    // Signals and occasions are paired by index, so reordering occasionCases would shift every row
    // of the table.
    for (std::size_t i = 0; i < occasionCases.size(); ++i) {
        EXPECT_EQ(commentSignalOf(r.comment, occasionCases[i]), r.signals[i])
            << "«" << r.comment << "» pour " << rawValue(occasionCases[i]);
    }
}

// A warning wins over a preference from another sentence: "Parfait pour le bureau. Pas pour un
// client." is a warning for the office. Within one sentence a negation cancels a preference, so
// "Idéal au bureau, jamais en soirée" is neutral for the office and a warning for smart. At most
// four link words may stand before the trigger: "pour le la les du tennis" counts, one more word
// and it does not. Questions are ignored, and words match whole, so "réunions" alone says nothing.
INSTANTIATE_TEST_SUITE_P(
    French, CommentReadings,
    ::testing::Values(
        Reading{"Idéal pour le bureau.", {P, N, N, N}},
        Reading{"Parfaite pour mes réunions", {N, N, N, N}},
        Reading{"Parfaite pour mes réunion clients", {P, N, N, N}},
        Reading{"Parfaite pour mes réunion client", {P, N, N, N}},
        Reading{"Jamais au bureau", {W, N, N, N}},
        Reading{"Je ne la porte pas au travail", {W, N, N, N}},
        Reading{"Portée au bureau, mais pas idéale", {N, N, N, N}},
        Reading{"Pour le bureau ? Peut-être.", {N, N, N, N}},
        Reading{"Parfait pour le bureau. Pas pour un client.", {W, N, N, N}},
        Reading{"Pas au sport", {N, N, N, W}},
        Reading{"Parfait pour le week-end", {N, N, P, N}},
        Reading{"Top pour un gala", {N, P, N, N}},
        Reading{"Sans gala", {N, N, N, N}},
        Reading{"Idéal au bureau, jamais en soirée", {N, W, N, N}},
        Reading{"Réservée aux soirées", {N, N, N, N}},
        Reading{"Préférée pour un événement habillé !", {N, P, N, N}},
        Reading{"Idéal pour aller au sport; jamais au bureau", {W, N, N, P}},
        Reading{"Interdit pendant le running", {N, N, N, W}},
        Reading{"Parfait pour le la les de du tennis", {N, N, N, N}},
        Reading{"Parfait pour le la les du tennis", {N, N, N, P}},
        Reading{"Non, pas pour le bureau", {W, N, N, N}},
        Reading{"Peut-être pour le bureau", {N, N, N, N}},
        Reading{"Porté au bureau\nJamais en promenade", {P, N, W, N}},
        Reading{"Le bureau, idéal", {N, N, N, N}},
        Reading{"ideal pour le bureau!!;;..\n", {P, N, N, N}},
        Reading{"Idéal pour le bureau ?", {N, N, N, N}},
        Reading{"?;?!?", {N, N, N, N}},
        Reading{"Éviter la détente", {N, N, W, N}},
        Reading{"", {N, N, N, N}}));

// An unset comment and an empty one give the same result; the third step proves the overload does
// read the field.
TEST(CommentSignal, AbsentCommentIsNeutral) {
    auto g = brindlery::engine::testing::piece("Chemise");
    EXPECT_EQ(commentSignalOf(g, Occasion::office), N);
    g.feedback = "";
    EXPECT_EQ(commentSignalOf(g, Occasion::office), N);
    g.feedback = "Idéal pour le bureau";
    EXPECT_EQ(commentSignalOf(g, Occasion::office), P);
}

TEST(CommentSignal, OnlyTheFirstThousandCharactersAreRead) {
    // After the 21 characters of the preference, these letters bring the text to 1011, so the
    // warning that follows lies beyond the limit and only the preference counts.
    const std::string filler(990, 'x');
    // "Jamais au bureau" begins at character 991 and is cut to "Jamais au".
    EXPECT_EQ(commentSignalOf("Idéal pour le bureau." + filler + " Jamais au bureau", Occasion::office), P);
    const std::string preference = "Idéal pour le bureau.";  // 21 characters, 22 bytes
    // 21 + 962 + the 17 characters of ".Jamais au bureau" make exactly 1000, so the last letter is
    // still read. One more x pushes it out and the warning is lost. Since é takes two bytes, a
    // limit counted in bytes would already fail the first case.
    const std::string room(1000 - 21 - 17, 'x');
    EXPECT_EQ(commentSignalOf(preference + room + ".Jamais au bureau", Occasion::office), W);
    EXPECT_EQ(commentSignalOf(preference + room + "x.Jamais au bureau", Occasion::office), P);
}

// 400 pairs make 800 characters and the 5000 spaces use up the rest, so the warning is never
// reached. The long single words, one below the limit and one above, contain no trigger.
TEST(CommentSignal, LongCommentsOfManySeparatorsStayBounded) {
    std::string many;
    for (int i = 0; i < 400; ++i) many += "a;";
    many += std::string(5000, ' ') + "jamais au bureau";
    EXPECT_EQ(commentSignalOf(many, Occasion::office), N);
    const std::string words(999, 'a');
    EXPECT_EQ(commentSignalOf(std::string(2000, 'a'), Occasion::sport), N);
    EXPECT_EQ(commentSignalOf(words, Occasion::sport), N);
}

// The word matcher must give exactly what the patterns that define the reading give.
TEST(CommentSignal, AgreesWithTheDefiningPatterns) {
    // Zero to four link words, each with a space before it, then the space in front of the
    // trigger. Four is the same bound the table tests with tennis.
    const std::string link = "(?: (?:au|en|le|la|les|du|de|pour|pendant|une|un|l|d|aller|a|des|mes|mon)){0,4} ";
    const std::map<Occasion, std::string> triggers{
        {Occasion::office, "(?:bureau|travail|reunion|client)"},
        {Occasion::smart, "(?:soiree|mariage|gala|evenement habille)"},
        {Occasion::casual, "(?:week end|weekend|detente|promenade)"},
        {Occasion::sport, "(?:sport|running|tennis|fitness)"},
    };
    // Wider than the words that open a warning: "non", "sans" and "peut etre" only cancel a
    // preference.
    const text::Regex negation(" (pas|jamais|sauf|non|peut etre|eviter|sans) ");
    // No punctuation in these, because the patterns see the text as one sentence, while
    // commentSignalOf splits it first.
    const std::vector<std::string> sentences = {
        "pour pour le bureau", "jamais jamais au bureau", "pas pour la soiree", "porte pour un client",
        "prefere pendant mes week end", "pour week", "pour le week", "ideal d un l a des mes mon gala",
        "ideal un l a des mes gala", "reserve evenement habille", "reservee pour evenement", "sauf le sport",
        "eviter aller au fitness", "porte peut etre au bureau", "parfait travail", "pour mon travaillo",
        "interdit mariage", "interdite mariage", "pour la detente non", "ideal pour le bureau pas",
        "idealpour le bureau", "pour 2 bureau", "pour le bureaux", "pour le bureau bureau", "pas",
    };
    for (const auto& [occasion, trigger] : triggers) {
        // The spaces at both ends force whole words: "pour le bureaux" and "idealpour le bureau"
        // must not match.
        const text::Regex warning(" (?:jamais|pas|sauf|eviter|interdit)" + link + trigger + " ");
        const text::Regex preference(
            " (?:ideal|ideale|parfait|parfaite|porte|reserve|reservee|prefere|preferee|pour)" + link + trigger + " ");
        for (const std::string& sentence : sentences) {
            // The patterns need a space on each side even at the start and end of the text, so the
            // sentence has to be framed before it is searched.
            const std::string framed = text::framedWords(sentence);
            // The warning is tested first and ignores the negation. "pas pour la soiree" is thus a
            // warning, while "pour la detente non" matches only the preference and is cancelled to
            // neutral.
            const CommentSignal expected = warning.contains(framed) ? W
                                           : (!negation.contains(framed) && preference.contains(framed)) ? P
                                                                                                         : N;
            EXPECT_EQ(commentSignalOf(sentence, occasion), expected) << sentence << " / " << rawValue(occasion);
        }
    }
}

TEST(CommentSignal, RawValuesRoundTrip) {
    for (CommentSignal s : commentSignalCases) EXPECT_EQ(brindlery::model::fromRaw<CommentSignal>(rawValue(s)), s);
    // The raw values are case-sensitive, and an unknown one gives no value rather than falling
    // back to neutral.
    EXPECT_EQ(brindlery::model::fromRaw<CommentSignal>("Warning"), std::nullopt);
}

}  // namespace
