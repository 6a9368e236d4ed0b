#include "platform/text/text.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "platform/base/error.hpp"
#include "platform/text/icu_bridge.hpp"
#include "platform/text/text_issue.hpp"

namespace brindlery::platform::text {

void detail::check(UErrorCode status) {
    if (U_FAILURE(status)) throw Error<TextIssue>(TextIssue::unicodeDataUnavailable, std::string(" (") + u_errorName(status) + ")");
}

namespace {

using detail::check;
using detail::localeOf;
using detail::toUnicode;
using detail::toUTF8;

bool isTurkic(std::string_view locale) {
    if (locale.size() < 2 || (locale.size() > 2 && locale[2] != '_' && locale[2] != '-' && locale[2] != '@')) return false;
    return locale.substr(0, 2) == "tr" || locale.substr(0, 2) == "az";
}

const icu::Normalizer2& nfd() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
        check(status);
        return n;
    }();
    return *instance;
}

const icu::Normalizer2& nfc() {
    static const icu::Normalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
        check(status);
        return n;
    }();
    return *instance;
}

// The full folding through ICU, for any text.
std::string foldWithICU(std::string_view text, bool turkic) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString source = toUnicode(text);
    // Turkic "İ" is a letter of its own whose dot must not be stripped as a mark: fold the case
    // first so it becomes "i" before decomposition.
    if (turkic) source.foldCase(U_FOLD_CASE_EXCLUDE_SPECIAL_I);
    const icu::UnicodeString decomposed = nfd().normalize(source, status);
    check(status);
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        i += U16_LENGTH(c);
        if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
    }
    stripped.foldCase(turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    const icu::UnicodeString composed = nfc().normalize(stripped, status);
    check(status);
    return toUTF8(composed);
}

// Latin-1 Supplement and Latin Extended-A/B letters and signs, and general punctuation (’ — …),
// are starters that never combine with what precedes them, so each can be folded alone when no
// combining mark follows. Their foldings are computed once by ICU itself, so the fast path cannot
// drift from the slow one.
struct FastRange {
    char32_t first, last;
};
constexpr FastRange latinRange{0xA0, 0x24F};
constexpr FastRange punctuationRange{0x2010, 0x205E};

std::vector<std::string> foldsOf(FastRange range) {
    std::vector<std::string> t;
    for (char32_t c = range.first; c <= range.last; ++c) {
        std::string one;
        appendUTF8(one, c);
        t.push_back(foldWithICU(one, false));
    }
    return t;
}

const std::vector<std::string>& latinFolds() {
    static const std::vector<std::string> table = foldsOf(latinRange);
    return table;
}

const std::vector<std::string>& punctuationFolds() {
    static const std::vector<std::string> table = foldsOf(punctuationRange);
    return table;
}

// Length of the "fast" character at i (ASCII, or one of the tabled ranges), or 0.
inline std::size_t fastLength(std::string_view s, std::size_t i, char32_t& scalar) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        scalar = b;
        return 1;
    }
    if (b >= 0xC2 && b <= 0xC9 && i + 1 < s.size()) {
        const auto t = static_cast<unsigned char>(s[i + 1]);
        if ((t & 0xC0) == 0x80) {
            scalar = (static_cast<char32_t>(b & 0x1F) << 6) | (t & 0x3F);
            if (scalar >= latinRange.first && scalar <= latinRange.last) return 2;
        }
    } else if (b == 0xE2 && i + 2 < s.size()) {
        const auto t1 = static_cast<unsigned char>(s[i + 1]), t2 = static_cast<unsigned char>(s[i + 2]);
        if ((t1 == 0x80 || t1 == 0x81) && (t2 & 0xC0) == 0x80) {
            scalar = 0x2000 | (static_cast<char32_t>(t1 & 0x3F) << 6) | (t2 & 0x3F);
            if (scalar >= punctuationRange.first && scalar <= punctuationRange.last) return 3;
        }
    }
    return 0;
}

inline char asciiLower(unsigned char b) { return static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b); }

inline bool allASCII(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

inline std::uint32_t categoryMask(char32_t c) { return U_GET_GC_MASK(static_cast<UChar32>(c)); }

}  // namespace

std::string folded(std::string_view text, std::string_view locale) {
    if (isTurkic(locale)) return foldWithICU(text, true);
    const auto& latin = latinFolds();
    const auto& punctuation = punctuationFolds();
    std::string out;
    out.reserve(text.size());
    // Where the last fast character began, in the input and in the output: a combining mark that
    // follows it must be folded together with it.
    std::size_t lastIn = std::string_view::npos, lastOut = 0, lastEnd = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        char32_t c;
        const std::size_t length = fastLength(text, i, c);
        if (length == 1) {
            // Runs of ASCII in one go.
            do {
                out.push_back(asciiLower(static_cast<unsigned char>(text[i])));
                ++i;
            } while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80);
            lastIn = i - 1;
            lastOut = out.size() - 1;
            lastEnd = i;
            continue;
        }
        if (length > 1) {
            lastIn = i;
            lastOut = out.size();
            out += length == 2 ? latin[c - latinRange.first] : punctuation[c - punctuationRange.first];
            i += length;
            lastEnd = i;
            continue;
        }
        std::size_t start = i;
        if (lastIn != std::string_view::npos && lastEnd == i) {
            start = lastIn;
            out.resize(lastOut);
        }
        std::size_t end = i;
        decodeUTF8(text, end);
        while (end < text.size() && fastLength(text, end, c) == 0) decodeUTF8(text, end);
        out += foldWithICU(text.substr(start, end - start), false);
        lastIn = std::string_view::npos;
        i = end;
    }
    return out;
}

std::string lowercased(std::string_view text, std::string_view locale) {
    if (allASCII(text) && !isTurkic(locale)) {
        std::string out(text);
        for (char& c : out) c = asciiLower(static_cast<unsigned char>(c));
        return out;
    }
    return toUTF8(toUnicode(text).toLower(localeOf(locale)));
}

std::string uppercased(std::string_view text, std::string_view locale) {
    if (allASCII(text) && !isTurkic(locale)) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        return out;
    }
    return toUTF8(toUnicode(text).toUpper(localeOf(locale)));
}

std::string capitalized(std::string_view text, std::string_view locale) {
    const icu::Locale where = localeOf(locale);
    const icu::UnicodeString source = toUnicode(text);
    icu::UnicodeString out;
    int32_t i = 0;
    const int32_t n = source.length();
    while (i < n) {
        int32_t j = i;
        const bool space = isWhitespaceOrNewline(static_cast<char32_t>(source.char32At(i)));
        while (j < n && isWhitespaceOrNewline(static_cast<char32_t>(source.char32At(j))) == space)
            j += U16_LENGTH(source.char32At(j));
        icu::UnicodeString run = source.tempSubStringBetween(i, j);
        // One word, titled as a whole: its first letter in title case, the rest in lower case.
        if (!space) run.toTitle(nullptr, where, U_TITLECASE_WHOLE_STRING);
        out.append(run);
        i = j;
    }
    return toUTF8(out);
}

bool isLetter(char32_t c) { return (categoryMask(c) & (U_GC_L_MASK | U_GC_M_MASK)) != 0; }

bool isLetterOrDigit(char32_t c) {
    return (categoryMask(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isWhitespace(char32_t c) { return c == U'\t' || (categoryMask(c) & U_GC_ZS_MASK) != 0; }

bool isWhitespaceOrNewline(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 || (categoryMask(c) & U_GC_Z_MASK) != 0;
}

bool isControl(char32_t c) { return (categoryMask(c) & (U_GC_CC_MASK | U_GC_CF_MASK)) != 0; }

bool containsControl(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F) return true;
            ++i;
            continue;
        }
        if (isControl(decodeUTF8(text, i))) return true;
    }
    return false;
}

std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!isWhitespaceOrNewline(decodeUTF8(text, next))) break;
        begin = next;
    }
    std::size_t end = begin;
    std::size_t i = begin;
    while (i < text.size()) {
        if (!isWhitespaceOrNewline(decodeUTF8(text, i))) end = i;
    }
    return scrubbedUTF8(text.substr(begin, end - begin));
}

std::vector<std::string> splitWords(std::string_view text, bool (*keep)(char32_t)) {
    std::vector<std::string> words;
    std::string word;
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = decodeUTF8(text, i);
        if (keep(c)) {
            appendUTF8(word, c);
        } else if (!word.empty()) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

bool localizedStandardContains(std::string_view text, std::string_view part, std::string_view locale) {
    if (part.empty()) return false;
    const std::string needle = folded(part, locale);
    if (needle.empty()) return false;  // a part of marks only
    return folded(text, locale).find(needle) != std::string::npos;
}

namespace {

// A folded text in word form: every scalar that is neither a letter nor a digit becomes a space.
std::string wordForm(std::string_view foldedText) {
    std::string out;
    std::size_t i = 0;
    while (i < foldedText.size()) {
        const std::size_t start = i;
        const char32_t c = decodeUTF8(foldedText, i);
        if (isLetterOrDigit(c)) out.append(foldedText.substr(start, i - start));
        else out.push_back(' ');
    }
    return out;
}

struct WordForms {
    std::array<char, 128> ascii{};  // the lower-case letter or digit, or 0 for a separator
    std::vector<std::string> latin, punctuation;
    std::size_t growth = 1;  // the most bytes of word form per input byte, over the tables
};

const WordForms& wordForms() {
    static const WordForms forms = [] {
        WordForms f;
        for (int c = 0; c < 128; ++c) {
            if (c >= 'a' && c <= 'z') f.ascii[c] = static_cast<char>(c);
            else if (c >= 'A' && c <= 'Z') f.ascii[c] = static_cast<char>(c + 32);
            else if (c >= '0' && c <= '9') f.ascii[c] = static_cast<char>(c);
        }
        for (const auto& folding : latinFolds()) {
            f.latin.push_back(wordForm(folding));
            f.growth = std::max(f.growth, (f.latin.back().size() + 1) / 2);
        }
        for (const auto& folding : punctuationFolds()) {
            f.punctuation.push_back(wordForm(folding));
            f.growth = std::max(f.growth, (f.punctuation.back().size() + 2) / 3);
        }
        return f;
    }();
    return forms;
}

// Appends word bytes, turning each run of separators (spaces) into one space.
inline void appendWords(std::string& out, std::string_view form) {
    for (char c : form) {
        if (c != ' ') out.push_back(c);
        else if (out.back() != ' ') out.push_back(' ');
    }
}

}  // namespace

std::string framedWords(std::string_view text, std::string_view locale) {
    std::string out(1, ' ');
    const auto frame = [&out] {
        if (out.size() == 1 || out.back() != ' ') out.push_back(' ');
    };
    // One pass over the usual garment text: ASCII, Latin letters and punctuation, each folded on
    // its own from the tables, written straight into a buffer sized for the worst expansion of the
    // tables. Anything else (a combining mark,
    // another script) needs the whole folding, so it restarts on the general path.
    if (!isTurkic(locale)) {
        const WordForms& forms = wordForms();
        out.resize(forms.growth * text.size() + 2);
        char* w = out.data() + 1;
        const char* const first = w - 1;  // the opening space
        std::size_t i = 0;
        bool simple = true;
        while (i < text.size()) {
            const auto b = static_cast<unsigned char>(text[i]);
            if (b < 0x80) {
                const char letter = forms.ascii[b];
                if (letter) *w++ = letter;
                else if (w[-1] != ' ') *w++ = ' ';
                ++i;
                continue;
            }
            char32_t c;
            const std::size_t length = fastLength(text, i, c);
            if (length == 0) {
                simple = false;
                break;
            }
            for (char f : length == 2 ? forms.latin[c - latinRange.first] : forms.punctuation[c - punctuationRange.first]) {
                if (f != ' ') *w++ = f;
                else if (w[-1] != ' ') *w++ = ' ';
            }
            i += length;
        }
        if (simple) {
            if (w - first == 1 || w[-1] != ' ') *w++ = ' ';
            out.resize(static_cast<std::size_t>(w - first));
            return out;
        }
        out.resize(1);
    }
    appendWords(out, wordForm(folded(text, locale)));
    frame();
    return out;
}

}  // namespace brindlery::platform::text
