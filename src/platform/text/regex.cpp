/*
 * Runs ICU regular expressions over UTF-8 text. Each search first repairs its input into a local
 * string, then a Lease borrows a matcher from the pool shared by copies of the Regex and points it
 * at that string. Results are copied out before the Lease returns the matcher, and failure
 * statuses become Error<TextIssue> through checkSearch. The input must be declared before the
 * Lease, so that it is destroyed after it.
 */
#include "platform/text/regex.hpp"

#include <mutex>

#include <fmt/format.h>
#include <unicode/regex.h>
#include <unicode/utext.h>

#include "platform/base/error.hpp"
#include "platform/text/icu_bridge.hpp"
#include "platform/text/text_issue.hpp"
#include "platform/text/utf8.hpp"

namespace brindlery::platform::text {

namespace {

// In ICU's match-engine steps (each some thousands of operations): far beyond any search of our
// short texts, yet it ends a runaway backtracking within about a second.
constexpr int32_t timeLimit = 1000;
// Idle matchers kept for reuse; more threads than this simply create their own.
constexpr std::size_t idleLimit = 32;

}  // namespace

// source and pattern stay unchanged once the constructor ends; lock guards only idle. Matchers
// refer to the pattern, so idle is declared after it and is destroyed first.
struct Regex::Compiled {
    std::string source;
    std::unique_ptr<icu::RegexPattern> pattern;
    std::mutex lock;
    std::vector<std::unique_ptr<icu::RegexMatcher>> idle;
};

namespace {

// Sorts ICU failures into the issues callers see: exhausted time, stack or memory, then a bad
// replacement template, then anything else. For example, $3 with a pattern of one group gives
// U_INDEX_OUTOFBOUNDS_ERROR and so invalidReplacement.
[[noreturn]] void failSearch(UErrorCode status) {
    if (status == U_REGEX_TIME_OUT || status == U_REGEX_STACK_OVERFLOW || status == U_MEMORY_ALLOCATION_ERROR) {
        throw Error<TextIssue>(TextIssue::matchTooCostly);
    }
    if (status == U_INDEX_OUTOFBOUNDS_ERROR || status == U_REGEX_INVALID_CAPTURE_GROUP_NAME ||
        status == U_REGEX_INVALID_STATE || status == U_ILLEGAL_ARGUMENT_ERROR) {
        throw Error<TextIssue>(TextIssue::invalidReplacement, fmt::format(" ({})", u_errorName(status)));
    }
    detail::check(status);
    // detail::check has already thrown for any failure; this line keeps the noreturn promise on
    // every path.
    throw Error<TextIssue>(TextIssue::unicodeDataUnavailable);
}

inline void checkSearch(UErrorCode status) {
    if (U_FAILURE(status)) failSearch(status);
}

// A RegexMatcher is not thread-safe: each search borrows one from the pattern's pool and gives it
// back, so concurrent searches never share a matcher and a steady state allocates nothing.
class Lease {
public:
    // The lock covers only the pool, so building a matcher and searching never hold up other
    // threads. If a step here throws, the destructor does not run and the matcher is freed instead
    // of pooled.
    Lease(Regex::Compiled& compiled, const std::string& text) : compiled_(compiled) {
        {
            std::lock_guard guard(compiled_.lock);
            if (!compiled_.idle.empty()) {
                matcher_ = std::move(compiled_.idle.back());
                compiled_.idle.pop_back();
            }
        }
        UErrorCode status = U_ZERO_ERROR;
        if (!matcher_) {
            matcher_.reset(compiled_.pattern->matcher(status));
            checkSearch(status);
            matcher_->setTimeLimit(timeLimit, status);
            checkSearch(status);
        }
        // The string is read in place, not copied, and positions in this UText are UTF-8 byte
        // offsets, which is why matchAt can use them directly with substr.
        utext_openUTF8(&text_, text.data(), static_cast<int64_t>(text.size()), &status);
        checkSearch(status);
        matcher_->reset(&text_);
    }

    ~Lease() {
        // Drop the matcher's reference to our text before it goes back to the pool.
        static const icu::UnicodeString nothing;
        // The matcher goes on referring to the string it is reset with, so that string is static
        // and not a local.
        matcher_->reset(nothing);
        utext_close(&text_);
        std::lock_guard guard(compiled_.lock);
        // With the pool full, the matcher stays in matcher_ and is freed with the lease, after the
        // lock is released.
        if (compiled_.idle.size() < idleLimit) compiled_.idle.push_back(std::move(matcher_));
    }

    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    icu::RegexMatcher& operator*() { return *matcher_; }
    icu::RegexMatcher* operator->() { return matcher_.get(); }

private:
    Regex::Compiled& compiled_;
    std::unique_ptr<icu::RegexMatcher> matcher_;
    UText text_ = UTEXT_INITIALIZER;
};

// Needs a matcher whose last find succeeded. For (a)|(b) on "xb" it gives offset 1, text "b", an
// empty first group and a second group at offset 1.
RegexMatch matchAt(icu::RegexMatcher& m, const std::string& text) {
    UErrorCode status = U_ZERO_ERROR;
    RegexMatch match;
    const int64_t start = m.start64(status);
    const int64_t end = m.end64(status);
    checkSearch(status);
    match.offset = static_cast<std::size_t>(start);
    match.text = text.substr(match.offset, static_cast<std::size_t>(end - start));
    const int32_t count = m.groupCount();
    match.groups.reserve(static_cast<std::size_t>(count));
    for (int32_t g = 1; g <= count; ++g) {
        const int64_t gs = m.start64(g, status);
        const int64_t ge = m.end64(g, status);
        checkSearch(status);
        // ICU gives -1 for a group that took no part. A group that matched an empty string has a
        // real start and is kept, with empty text.
        if (gs < 0) {
            match.groups.emplace_back();
        } else {
            match.groups.push_back(RegexGroup{static_cast<std::size_t>(gs),
                                              text.substr(static_cast<std::size_t>(gs), static_cast<std::size_t>(ge - gs))});
        }
    }
    return match;
}

}  // namespace

Regex::Regex(std::string_view pattern, RegexOptions options) : compiled_(std::make_shared<Compiled>()) {
    // Keeps the bytes as given, while the compiled form reads malformed ones as U+FFFD.
    compiled_->source = std::string(pattern);
    UErrorCode status = U_ZERO_ERROR;
    UParseError where{};
    const uint32_t flags = options.caseInsensitive ? UREGEX_CASE_INSENSITIVE : 0;
    compiled_->pattern.reset(icu::RegexPattern::compile(detail::toUnicode(pattern), flags, where, status));
    if (U_FAILURE(status) || !compiled_->pattern) {
        if (status == U_MEMORY_ALLOCATION_ERROR) throw Error<TextIssue>(TextIssue::matchTooCostly);
        throw Error<TextIssue>(TextIssue::invalidPattern,
                               fmt::format(" ({} à la position {})", u_errorName(status), where.offset + 1));
    }
}

const std::string& Regex::pattern() const { return compiled_->source; }

bool Regex::matches(std::string_view text) const {
    const std::string input = scrubbedUTF8(text);
    Lease m(*compiled_, input);
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m->matches(status);
    checkSearch(status);
    return found;
}

bool Regex::contains(std::string_view text) const {
    const std::string input = scrubbedUTF8(text);
    Lease m(*compiled_, input);
    UErrorCode status = U_ZERO_ERROR;
    const bool found = m->find(status);
    checkSearch(status);
    return found;
}

std::optional<RegexMatch> Regex::firstMatch(std::string_view text) const {
    const std::string input = scrubbedUTF8(text);
    Lease m(*compiled_, input);
    UErrorCode status = U_ZERO_ERROR;
    if (!m->find(status)) {
        // find returns false both for no match and for a failure; without this check a search that
        // timed out would look like no match.
        checkSearch(status);
        return std::nullopt;
    }
    return matchAt(*m, input);
}

std::vector<RegexMatch> Regex::allMatches(std::string_view text) const {
    const std::string input = scrubbedUTF8(text);
    Lease m(*compiled_, input);
    std::vector<RegexMatch> found;
    UErrorCode status = U_ZERO_ERROR;
    while (m->find(status)) found.push_back(matchAt(*m, input));
    // A failure also ends the loop, so this check throws instead of returning a partial list.
    // Empty matches cannot loop forever, as ICU moves on after each: a* on "ba" gives "" at 0, "a"
    // at 1 and "" at 2.
    checkSearch(status);
    return found;
}

std::string Regex::replacingAll(std::string_view text, std::string_view replacement) const {
    const std::string input = scrubbedUTF8(text);
    Lease m(*compiled_, input);
    UErrorCode status = U_ZERO_ERROR;
    // ICU builds the result in UTF-16, hence the conversion back. Text without a match comes back
    // in its repaired form.
    const icu::UnicodeString result = m->replaceAll(detail::toUnicode(replacement), status);
    checkSearch(status);
    return detail::toUTF8(result);
}

}  // namespace brindlery::platform::text
