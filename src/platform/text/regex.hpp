#pragma once
// A regular expression compiled once and searched from any number of threads, on ICU's engine
// (the syntax of the platform's: look-behind, \b, (?:…), {m,n}, $ before a final line end).
//
// Offsets are byte offsets into the searched text. Malformed bytes of the text read as U+FFFD
// (see utf8.hpp); offsets then refer to that repaired text, which RegexMatch also carries.
// A search that runs away (catastrophic backtracking) stops with Error<TextIssue>(matchTooCostly)
// instead of hanging.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brindlery::platform::text {

struct RegexOptions {
    bool caseInsensitive = false;

    bool operator==(const RegexOptions&) const = default;
};

struct RegexGroup {
    std::size_t offset = 0;
    std::string text;

    bool operator==(const RegexGroup&) const = default;
};

struct RegexMatch {
    std::size_t offset = 0;
    std::string text;
    // One entry per capture group of the pattern, in order; empty when the group took no part.
    std::vector<std::optional<RegexGroup>> groups;

    bool operator==(const RegexMatch&) const = default;
};

class Regex {
public:
    // Throws Error<TextIssue>(invalidPattern), with ICU's reason and position, for a bad pattern.
    explicit Regex(std::string_view pattern, RegexOptions options = {});

    const std::string& pattern() const;

    // Whether the whole text matches.
    bool matches(std::string_view text) const;
    // Whether some part of the text matches.
    bool contains(std::string_view text) const;
    std::optional<RegexMatch> firstMatch(std::string_view text) const;
    // The non-overlapping matches from left to right.
    std::vector<RegexMatch> allMatches(std::string_view text) const;
    // Every match replaced by the template, where $n (or ${name}) is a group and \ escapes the
    // next character. Throws Error<TextIssue>(invalidReplacement) for a group the pattern lacks.
    std::string replacingAll(std::string_view text, std::string_view replacement) const;

    struct Compiled;

private:
    // Shared and immutable, so copies of a Regex are cheap and use one compiled pattern.
    std::shared_ptr<Compiled> compiled_;
};

}  // namespace brindlery::platform::text
