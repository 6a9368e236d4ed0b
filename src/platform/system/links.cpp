/*
 * Decides whether a text may pass as a link from its length, its control characters and its
 * scheme, without parsing the rest. Letters are tested and folded as ASCII, so the locale has no
 * influence.
 */
#include "platform/system/links.hpp"

#include "platform/base/error.hpp"
#include "platform/system/system_issue.hpp"

namespace brindlery::platform::system {

namespace {
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::optional<std::string> schemeOf(std::string_view url) {
    if (url.empty() || !isAlpha(url[0])) return std::nullopt;
    std::string scheme;
    for (char c : url) {
        if (c == ':') return scheme;
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
        scheme.push_back(lower(c));
    }
    // No colon was found: "abc" has no scheme, while "Ab+1:x" returns "ab+1" above.
    return std::nullopt;
}

std::string checkLink(std::string_view url, std::span<const std::string> allowed) {
    if (url.size() > maxLinkBytes) throw Error<SystemIssue>(SystemIssue::linkTooLong);
    // Read as unsigned, since UTF-8 bytes from 0x80 up could otherwise be negative and fall below
    // 0x20.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) throw Error<SystemIssue>(SystemIssue::badLink);
    }
    auto scheme = schemeOf(url);
    if (!scheme) throw Error<SystemIssue>(SystemIssue::badLink);
    for (const auto& a : allowed) {
        if (a.size() != scheme->size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < a.size() && same; ++i) same = lower(a[i]) == (*scheme)[i];
        if (same) return *scheme;
    }
    throw Error<SystemIssue>(SystemIssue::schemeRefused);
}

}  // namespace brindlery::platform::system
