#include "platform/text/text.hpp"

#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>

#include <memory>

#include <string>
#include <thread>
#include <vector>

#include "platform/base/error.hpp"
#include "platform/text/regex.hpp"
#include "platform/text/text_issue.hpp"

namespace brindlery::platform::text {
namespace {

struct Case {
    std::string input;
    std::string expected;
};

TEST(Folding, RemovesCaseAndMarksButKeepsLettersOfTheirOwn) {
    const std::vector<Case> cases = {
        {"Élégante", "elegante"},
        {"CHÂTEAU à l’Île", "chateau a l’ile"},
        {"Cœur, Æther, Ørsted", "cœur, æther, ørsted"},
        {"ŒUVRE", "œuvre"},
        {"Straße", "strasse"},
        {"e\u0301te\u0301", "ete"},           // decomposed marks
        {"É\u0301", "e"},                     // precomposed letter with an extra mark
        {"Ça\u0327", "ca"},
        {"Ǆemal", "ǆemal"},                   // a digraph letter of its own (Latin Extended-B)
        {"Ὀδυσσεύς", "οδυσσευσ"},            // Greek: final sigma folds to sigma
        {"ＡＢＣ", "ａｂｃ"},                   // width is kept
        {"", ""},
        {"chemise 42", "chemise 42"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(folded(c.input, frenchFrance), c.expected) << c.input;
        EXPECT_EQ(folded(c.input, frenchSwitzerland), c.expected) << c.input;
    }
}

// Every character of the fast ranges (Latin and general punctuation) and their neighbours, alone,
// before a mark and after ASCII, must give what ICU gives for the whole text at once.
std::vector<std::string> fastRangeSamples() {
    std::vector<std::string> samples;
    for (char32_t c = 0x80; c <= 0x2FF; ++c) {
        std::string one;
        appendUTF8(one, c);
        samples.push_back("x" + one + "\u0301y" + one + one + "\r\n" + one + "\u200D\u2764" + one + "\U0001F1E8" + one);
    }
    for (char32_t c = 0x2000; c <= 0x206F; ++c) {
        std::string one;
        appendUTF8(one, c);
        samples.push_back("x" + one + "\u0308y" + one + one + "\u200D" + one + "\u0600" + one + "\r" + one + "\n");
    }
    return samples;
}

// The platform's folding done by ICU on the whole text at once: the oracle of the fast paths.
std::string referenceFold(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const auto* nfd = icu::Normalizer2::getNFDInstance(status);
    const auto* nfc = icu::Normalizer2::getNFCInstance(status);
    const icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString::fromUTF8(text), status);
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        if (u_charType(decomposed.char32At(i)) != U_NON_SPACING_MARK) stripped.append(decomposed.char32At(i));
    }
    std::string out;
    nfc->normalize(stripped.foldCase(), status).toUTF8String(out);
    EXPECT_TRUE(U_SUCCESS(status));
    return out;
}

std::size_t referenceCount(const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    breaks->setText(icu::UnicodeString::fromUTF8(text));
    std::size_t count = 0;
    while (breaks->next() != icu::BreakIterator::DONE) ++count;
    return count;
}

TEST(Folding, FastPathAgreesWithICU) {
    for (const auto& sample : fastRangeSamples()) EXPECT_EQ(folded(sample), referenceFold(sample)) << sample;
}

TEST(Folding, TurkicLocaleFoldsDottedAndDotlessI) {
    EXPECT_EQ(folded("DIŞ İSTANBUL", "tr_TR"), "dıs istanbul");
    EXPECT_EQ(folded("DIŞ İSTANBUL", frenchFrance), "dis istanbul");
}

TEST(Case, MapsUnderTheLocaleAndKeepsAccents) {
    EXPECT_EQ(lowercased("ÉTÉ Indien"), "été indien");
    EXPECT_EQ(uppercased("été œuvre"), "ÉTÉ ŒUVRE");
    EXPECT_EQ(uppercased("straße"), "STRASSE");
    EXPECT_EQ(lowercased("I", "tr"), "ı");
    EXPECT_EQ(uppercased("i", "tr"), "İ");
    EXPECT_EQ(lowercased("Chemise"), "chemise");
}

TEST(Case, CapitalizesEachWhitespaceSeparatedWord) {
    const std::vector<Case> cases = {
        {"bleu, t shirt", "Bleu, T Shirt"},
        {"demi-zip", "Demi-zip"},
        {"BLEU MARINE", "Bleu Marine"},
        {"éTÉ\tindien\nà l’ouest", "Été\tIndien\nÀ L’ouest"},
        {"  deux  espaces ", "  Deux  Espaces "},
        {"ǆungla", "ǅungla"},  // title case, not upper case
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(capitalized(c.input, frenchSwitzerland), c.expected) << c.input;
}

TEST(Graphemes, CountsUserPerceivedCharacters) {
    const std::vector<std::pair<std::string, std::size_t>> cases = {
        {"", 0},
        {"chemise", 7},
        {"été", 3},
        {"e\u0301te\u0301", 3},             // combining marks join their letter
        {"a\r\nb", 3},                      // CR LF is one
        {"\r\r\n\n", 3},
        {"👍🏽 ok", 4},                      // emoji with skin tone
        {"👨‍👩‍👧", 1},                       // ZWJ family
        {"🇨🇭🇫🇷", 2},                        // flags pair their regional indicators
        {"1\uFE0F\u20E3!", 2},              // keycap after an ASCII digit
        {"\u0600" "1", 1},                  // a prepended mark joins the next ASCII character
        {"x\u0301\r\n\u0301", 3},           // a mark after CR LF stands alone
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(graphemeCount(text), count) << text;
}

TEST(Graphemes, FastPathAgreesWithICU) {
    for (const auto& sample : fastRangeSamples()) EXPECT_EQ(graphemeCount(sample), referenceCount(sample)) << sample;
}

TEST(Graphemes, PrefixNeverCutsACluster) {
    EXPECT_EQ(graphemePrefix("chemise", 3), "che");
    EXPECT_EQ(graphemePrefix("e\u0301te\u0301", 1), "e\u0301");
    EXPECT_EQ(graphemePrefix("e\u0301te\u0301", 2), "e\u0301t");
    EXPECT_EQ(graphemePrefix("👨‍👩‍👧 famille", 1), "👨‍👩‍👧");
    EXPECT_EQ(graphemePrefix("a\r\nb", 2), "a\r\n");
    EXPECT_EQ(graphemePrefix("court", 220), "court");
    EXPECT_EQ(graphemePrefix("court", 0), "");
    EXPECT_EQ(graphemePrefix("", 5), "");
    // A long text is cut at 220 clusters whatever their bytes.
    std::string wish;
    for (int i = 0; i < 300; ++i) wish += "é";
    EXPECT_EQ(graphemeCount(graphemePrefix(wish, 220)), 220u);
    EXPECT_EQ(graphemePrefix(wish, 220).size(), 440u);
}

TEST(Trimming, RemovesUnicodeWhiteSpaceAndLineEndsAtBothEnds) {
    const std::vector<Case> cases = {
        {"  Chemise \n", "Chemise"},
        {"\u00A0\u2009\u3000\t\r\n\u0085\u2028 lin bleu \u202F", "lin bleu"},
        {"a  b", "a  b"},
        {" \n\t ", ""},
        {"", ""},
        {"\u200Bzéro\u200B", "\u200Bzéro\u200B"},  // a zero-width space is not white space
    };
    for (const auto& c : cases) EXPECT_EQ(trimmed(c.input), c.expected) << c.input;
}

TEST(Classes, FollowTheGeneralCategories) {
    EXPECT_TRUE(isLetter(U'é'));
    EXPECT_TRUE(isLetter(U'œ'));
    EXPECT_TRUE(isLetter(U'\u0301'));
    EXPECT_FALSE(isLetter(U'4'));
    EXPECT_TRUE(isLetterOrDigit(U'4'));
    EXPECT_TRUE(isLetterOrDigit(U'\u0663'));  // Arabic-Indic three
    EXPECT_FALSE(isLetterOrDigit(U'-'));
    EXPECT_FALSE(isLetterOrDigit(U'’'));
    EXPECT_TRUE(isWhitespace(U'\t'));
    EXPECT_TRUE(isWhitespace(U'\u00A0'));
    EXPECT_FALSE(isWhitespace(U'\n'));
    EXPECT_TRUE(isWhitespaceOrNewline(U'\n'));
    EXPECT_TRUE(isControl(U'\t'));
    EXPECT_TRUE(isControl(U'\u200B'));  // Cf
    EXPECT_TRUE(isControl(U'\u0085'));
    EXPECT_FALSE(isControl(U' '));

    EXPECT_TRUE(containsControl("photo\u200E.png"));
    EXPECT_TRUE(containsControl("a\x7F"));
    EXPECT_TRUE(containsControl("a\tb"));
    EXPECT_FALSE(containsControl("Photo d’été.jpg"));
    EXPECT_FALSE(containsControl("\xFF"));  // malformed bytes read as U+FFFD, not a control
}

TEST(Classes, SplitWordsCutsAtEveryOtherCharacter) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(splitWords("T-shirt oversize, col V", isLetter), (Words{"T", "shirt", "oversize", "col", "V"}));
    EXPECT_EQ(splitWords("--lin 100%--", isLetterOrDigit), (Words{"lin", "100"}));
    EXPECT_EQ(splitWords("", isLetter), Words{});
}

TEST(Contains, IsCaseAndDiacriticInsensitive) {
    EXPECT_TRUE(localizedStandardContains("Chemise en LIN bleu", "lin", frenchSwitzerland));
    EXPECT_TRUE(localizedStandardContains("Veste d’été", "ETE", frenchSwitzerland));
    EXPECT_TRUE(localizedStandardContains("Bleu Ciel", "e\u0301u c", frenchSwitzerland));
    EXPECT_TRUE(localizedStandardContains("Crème", "creme"));
    EXPECT_FALSE(localizedStandardContains("Chemise", "chemisette"));
    EXPECT_FALSE(localizedStandardContains("Chemise", ""));
    EXPECT_FALSE(localizedStandardContains("", "a"));
    EXPECT_FALSE(localizedStandardContains("cœur", "coeur"));  // œ is a letter, not "oe"
}

TEST(FramedWords, FoldsCutsJoinsAndFrames) {
    const std::vector<Case> cases = {
        {"Chemise en lin", " chemise en lin "},
        {"Idéal pour le week-end !", " ideal pour le week end "},
        {"  T-SHIRT   col V // 100% coton  ", " t shirt col v 100 coton "},
        {"Pull l’Été", " pull l ete "},
        {"Cœur d’Ørsted", " cœur d ørsted "},
        {"Bonnet №5 ²", " bonnet 5 ² "},  // № is a symbol, ² a number
        {"", "  "},
        {"?!…", "  "},
        {"é", " e "},
        {"e\u0301", " e "},
    };
    for (const auto& c : cases) EXPECT_EQ(framedWords(c.input), c.expected) << c.input;
}

TEST(FramedWords, FastPathAgreesWithFoldingThenSplitting) {
    for (const auto& sample : fastRangeSamples()) {
        std::string expected = " ";
        for (const auto& word : splitWords(folded(sample), isLetterOrDigit)) expected += word + " ";
        if (expected.size() == 1) expected += " ";
        EXPECT_EQ(framedWords(sample), expected) << sample;
    }
}

TEST(UTF8, ValidationIsStrict) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"chemise été 👍", true},
        {"\uFFFD", true},
        {std::string("a\0b", 3), true},
        {"\xC3", false},              // truncated
        {"\xC0\xAF", false},          // overlong '/'
        {"\xE0\x80\xAF", false},      // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // beyond U+10FFFF
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},              // lone trail byte
        {"abcdefgh\xFFijklmnop", false},
    };
    for (const auto& [bytes, valid] : cases) EXPECT_EQ(isValidUTF8(bytes), valid) << bytes;

    EXPECT_EQ(requireUTF8("été"), "été");
    try {
        requireUTF8("ok\xFF");
        FAIL();
    } catch (const Error<TextIssue>& e) {
        EXPECT_EQ(e.code(), TextIssue::invalidUTF8);
        EXPECT_STREQ(e.what(), "Le texte n’est pas de l’UTF-8 valide. (octet 2)");
    }
}

TEST(UTF8, MalformedBytesReadAsReplacementCharacters) {
    // One U+FFFD per maximal ill-formed subpart, the same reading ICU gives.
    EXPECT_EQ(scrubbedUTF8("a\xE2\x82" "b"), "a\uFFFD" "b");
    EXPECT_EQ(scrubbedUTF8("\xF0\x9F\x91" "x\xFF"), "\uFFFDx\uFFFD");
    EXPECT_EQ(scrubbedUTF8("\xC0\xAF"), "\uFFFD\uFFFD");
    EXPECT_EQ(toScalars("é\xFF"), (std::u32string{U'é', U'\uFFFD'}));
    EXPECT_EQ(fromScalars(std::u32string{U'a', 0xD800, U'€'}), "a\uFFFD€");

    // Every text function accepts malformed input and gives well-formed output.
    const std::string bad = "Chemi\xC3se \xED\xA0\x80\xE9t\xE9 \xF0\x9F";
    for (const std::string& out : {folded(bad), lowercased(bad), uppercased(bad), capitalized(bad), trimmed(bad),
                                   framedWords(bad), graphemePrefix(bad, 4)}) {
        EXPECT_TRUE(isValidUTF8(out)) << out;
    }
    EXPECT_EQ(framedWords(bad), " chemi se t ");
    EXPECT_EQ(graphemeCount("\xFF\xFE" "a"), 3u);
}

TEST(Regex, FindsMatchesWithLookBehindAndWordBoundaries) {
    const Regex merinos(R"(\b(?:pulls? (?:en )?)?(?:mailles? (?:en )?)?(?:laine )?merinos?\b)");
    EXPECT_EQ(merinos.replacingAll(" un pull en laine merinos chaud ", "merinos"), " un merinos chaud ");
    EXPECT_EQ(merinos.replacingAll(" maille merino ", "merinos"), " merinos ");
    EXPECT_EQ(merinos.replacingAll(" merinosx ", "merinos"), " merinosx ");

    const Regex negation(
        R"(\b(sans|evite|eviter|pas|ni|sauf|exclure|aucun|aucune|zero)( de| du| d| le| la| les| des| un| une| trop| en| couleur){0,2}$)");
    EXPECT_TRUE(negation.contains(" du bleu mais pas trop de"));
    EXPECT_FALSE(negation.contains(" pas vraiment de"));
    EXPECT_TRUE(negation.contains(" ni\n"));  // $ also matches before a final line end

    const Regex afterCol("(?<=col )[a-z]+");
    const auto found = afterCol.allMatches("pull col rond, gilet col v");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], (RegexMatch{9, "rond", {}}));
    EXPECT_EQ(found[1], (RegexMatch{25, "v", {}}));

    const Regex groups("(bleu|vert)( marine)?");
    const auto first = groups.firstMatch("Veste vert");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->groups, (std::vector<std::optional<RegexGroup>>{RegexGroup{6, "vert"}, std::nullopt}));
    EXPECT_FALSE(groups.firstMatch("rouge"));
    EXPECT_EQ(groups.replacingAll("bleu marine et vert", "<$1>"), "<bleu> et <vert>");

    EXPECT_TRUE(Regex("[a-z]+ \\d+").matches("taille 42"));
    EXPECT_FALSE(Regex("[a-z]+").matches("taille 42"));
}

TEST(Regex, OffsetsAreBytesOfUTF8Text) {
    const auto found = Regex("t\u00E9").allMatches("été thé tÉ");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].offset, 2u);
    const auto insensitive = Regex("t\u00E9", {.caseInsensitive = true}).allMatches("été thé TÉ");
    ASSERT_EQ(insensitive.size(), 2u);
    EXPECT_EQ(insensitive[1].offset, 11u);
    EXPECT_EQ(insensitive[1].text, "TÉ");
}

TEST(Regex, EmptyMatchesAdvance) {
    EXPECT_EQ(Regex("x*").allMatches("abc").size(), 4u);
    EXPECT_EQ(Regex("x*").replacingAll("ab", "-"), "-a-b-");
}

TEST(Regex, FailuresAreFrenchErrors) {
    for (const char* bad : {"(abc", "[a-", "a{2,1}", "(?<=a+)b", "\\"}) {
        try {
            Regex r(bad);
            ADD_FAILURE() << bad;
        } catch (const Error<TextIssue>& e) {
            EXPECT_EQ(e.code(), TextIssue::invalidPattern) << bad;
            EXPECT_EQ(std::string(e.what()).rfind("L’expression de recherche est invalide. (U_REGEX_", 0), 0u) << e.what();
        }
    }
    const Regex one("(a)");
    try {
        (void)one.replacingAll("a", "$2");
        ADD_FAILURE();
    } catch (const Error<TextIssue>& e) {
        EXPECT_EQ(e.code(), TextIssue::invalidReplacement);
    }
    // Catastrophic backtracking stops instead of hanging.
    const Regex runaway("(a+)+$");
    EXPECT_THROW((void)runaway.contains(std::string(64, 'a') + "b"), Error<TextIssue>);
    // The pooled matcher is still good after a failure.
    EXPECT_TRUE(runaway.contains("aaa"));
}

TEST(Regex, IsSafeFromManyThreads) {
    const Regex signal(R"( (?:jamais|pas|sauf|eviter|interdit)(?: (?:au|en|le|la|pour)){0,4} (?:bureau|travail) )");
    const Regex copy = signal;  // copies share the compiled pattern
    std::vector<std::thread> threads;
    std::vector<int> hits(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            const Regex& r = t % 2 ? signal : copy;
            for (int i = 0; i < 500; ++i) {
                const std::string sentence = i % 2 ? " jamais au bureau " : " ideal pour le bureau ";
                if (r.contains(sentence) && framedWords(sentence) == sentence && graphemeCount(sentence) > 0) ++hits[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    for (int h : hits) EXPECT_EQ(h, 250);
}

}  // namespace
}  // namespace brindlery::platform::text
