#include "engine/comment_signal.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "engine/text_prefix.hpp"

#include "platform/text/text.hpp"

namespace brindlery::engine {

namespace text = platform::text;
using model::Occasion;

std::string_view rawValue(CommentSignal signal) {
    switch (signal) {
        case CommentSignal::preference: return "preference";
        case CommentSignal::warning: return "warning";
        case CommentSignal::neutral: return "neutral";
    }
    return "neutral";
}

namespace {

// The reading is defined by these patterns over a sentence's framed words (single spaces, one at
// each end):
//   warning     " (?:jamais|pas|sauf|eviter|interdit)" LINK TRIGGER " "
//   preference  " (?:ideal|ideale|parfait|parfaite|porte|reserve|reservee|prefere|preferee|pour)" LINK TRIGGER " "
//   negation    " (pas|jamais|sauf|non|peut etre|eviter|sans) "
//   LINK        "(?: (?:au|en|le|la|les|du|de|pour|pendant|une|un|l|d|aller|a|des|mes|mon)){0,4} "
// Every piece of them is bounded by spaces, so over framed words they match exactly whole word
// sequences: a head word, up to four link words, the trigger's words. Matching words directly
// gives the same answers as the regular expressions at a fraction of their cost, which counts
// because every candidate piece of every proposal is read.

using Phrase = std::array<std::string_view, 2>;  // one or two words; an empty second word is none

constexpr std::string_view warningHeads[] = {"jamais", "pas", "sauf", "eviter", "interdit"};
constexpr std::string_view preferenceHeads[] = {"ideal", "ideale", "parfait", "parfaite", "porte", "reserve",
    "reservee", "prefere", "preferee", "pour"};
constexpr Phrase negations[] = {{"pas"}, {"jamais"}, {"sauf"}, {"non"}, {"peut", "etre"}, {"eviter"}, {"sans"}};
constexpr std::string_view links[] = {"au", "en", "le", "la", "les", "du", "de", "pour", "pendant", "une", "un", "l",
    "d", "aller", "a", "des", "mes", "mon"};
constexpr std::size_t maximumLinks = 4;

// The triggers as text, for a quick look before the sentence is cut into words.
constexpr std::string_view officeFramed[] = {"bureau", "travail", "reunion", "client"};
constexpr std::string_view smartFramed[] = {"soiree", "mariage", "gala", "evenement habille"};
constexpr std::string_view casualFramed[] = {"week end", "weekend", "detente", "promenade"};
constexpr std::string_view sportFramed[] = {"sport", "running", "tennis", "fitness"};

// Whether the framed words hold the phrase as whole words. Searching from its first letter keeps
// the scan to the few places where that letter occurs.
bool holdsWords(std::string_view framed, std::string_view phrase) {
    for (std::size_t at = framed.find(phrase); at != std::string_view::npos; at = framed.find(phrase, at + 1)) {
        const std::size_t end = at + phrase.size();
        if (at > 0 && framed[at - 1] == ' ' && end < framed.size() && framed[end] == ' ') return true;
    }
    return false;
}

std::span<const std::string_view> framedTriggers(Occasion occasion) {
    switch (occasion) {
        case Occasion::office: return officeFramed;
        case Occasion::smart: return smartFramed;
        case Occasion::casual: return casualFramed;
        case Occasion::sport: return sportFramed;
    }
    return officeFramed;
}

constexpr Phrase officeTriggers[] = {{"bureau"}, {"travail"}, {"reunion"}, {"client"}};
constexpr Phrase smartTriggers[] = {{"soiree"}, {"mariage"}, {"gala"}, {"evenement", "habille"}};
constexpr Phrase casualTriggers[] = {{"week", "end"}, {"weekend"}, {"detente"}, {"promenade"}};
constexpr Phrase sportTriggers[] = {{"sport"}, {"running"}, {"tennis"}, {"fitness"}};

std::span<const Phrase> triggers(Occasion occasion) {
    switch (occasion) {
        case Occasion::office: return officeTriggers;
        case Occasion::smart: return smartTriggers;
        case Occasion::casual: return casualTriggers;
        case Occasion::sport: return sportTriggers;
    }
    return officeTriggers;
}

constexpr std::size_t maximumComment = 1000;

using Words = std::vector<std::string_view>;

bool isOneOf(std::string_view word, std::span<const std::string_view> set) {
    return std::find(set.begin(), set.end(), word) != set.end();
}

// How many words the phrase covers at `at`, or 0 when it is not there.
std::size_t phraseAt(const Words& words, std::size_t at, const Phrase& phrase) {
    if (at >= words.size() || words[at] != phrase[0]) return 0;
    if (phrase[1].empty()) return 1;
    return at + 1 < words.size() && words[at + 1] == phrase[1] ? 2 : 0;
}

bool anyPhraseAt(const Words& words, std::size_t at, std::span<const Phrase> phrases) {
    return std::any_of(phrases.begin(), phrases.end(), [&](const Phrase& p) { return phraseAt(words, at, p) > 0; });
}

// Whether a head word stands before the trigger at `trigger`, separated by up to four link words.
bool headedBefore(const Words& words, std::size_t trigger, std::span<const std::string_view> heads) {
    for (std::size_t linked = 0; linked <= maximumLinks && linked < trigger; ++linked) {
        const std::string_view before = words[trigger - 1 - linked];
        if (isOneOf(before, heads)) return true;
        if (!isOneOf(before, links)) return false;
    }
    return false;
}

bool generalNegation(const Words& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (anyPhraseAt(words, i, negations)) return true;
    }
    return false;
}

void split(std::string_view framed, Words& words) {
    words.clear();
    std::size_t i = 0;
    while (i < framed.size()) {
        if (framed[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t end = std::min(framed.find(' ', i), framed.size());
        words.push_back(framed.substr(i, end - i));
        i = end;
    }
}

bool isSeparator(char c) { return c == '.' || c == '!' || c == ';' || c == '\n'; }

}  // namespace

CommentSignal commentSignalOf(std::string_view comment, Occasion occasion) {
    if (comment.empty()) return CommentSignal::neutral;
    std::string cut;
    comment = detail::characterPrefix(comment, maximumComment, cut);
    const std::span<const Phrase> trigger = triggers(occasion);
    const std::span<const std::string_view> framedTrigger = framedTriggers(occasion);
    Words words;
    words.reserve(64);
    CommentSignal result = CommentSignal::neutral;
    std::size_t start = 0;
    while (start <= comment.size()) {
        std::size_t end = start;
        while (end < comment.size() && !isSeparator(comment[end])) ++end;
        const std::string_view sentence = comment.substr(start, end - start);
        start = end + 1;
        // Questions never count; an empty sentence matches nothing.
        if (sentence.empty() || sentence.find('?') != std::string_view::npos) continue;
        const std::string framed = text::framedWords(sentence, text::frenchFrance);
        // Both patterns end in a trigger: most sentences have none and say nothing.
        const bool triggered = std::any_of(framedTrigger.begin(), framedTrigger.end(), [&](std::string_view t) {
            return holdsWords(framed, t);
        });
        if (!triggered) continue;
        split(framed, words);
        // Find the triggers, then a head before each.
        bool preferred = false;
        for (std::size_t t = 0; t < words.size(); ++t) {
            if (!anyPhraseAt(words, t, trigger)) continue;
            if (headedBefore(words, t, warningHeads)) return CommentSignal::warning;
            preferred = preferred || (result != CommentSignal::preference && headedBefore(words, t, preferenceHeads));
        }
        if (preferred && !generalNegation(words)) result = CommentSignal::preference;
    }
    return result;
}

CommentSignal commentSignalOf(const model::Garment& garment, Occasion occasion) {
    if (!garment.feedback) return CommentSignal::neutral;
    return commentSignalOf(*garment.feedback, occasion);
}

}  // namespace brindlery::engine

namespace brindlery::model {

template <>
std::optional<engine::CommentSignal> fromRaw<engine::CommentSignal>(std::string_view raw) {
    for (engine::CommentSignal signal : engine::commentSignalCases) {
        if (engine::rawValue(signal) == raw) return signal;
    }
    return std::nullopt;
}

}  // namespace brindlery::model
