#pragma once
// URL references (RFC 3986): strict parsing without repair, building from parts, query items and
// form bodies.
//
// The parts are kept in their encoded form, exactly as they stand in the text, so a parsed text
// prints back identically. Everything we encode ourselves (query items, path components, form
// fields) escapes each byte outside the unreserved set A-Z a-z 0-9 - . _ ~, so text typed by a
// person cannot add items, segments or fields: `&`, `=`, `+`, `#`, `/` and spaces are all escaped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brindlery::platform::url {

enum class UrlIssue {
    badPathComponent,  // an empty, "." or ".." component would not name one segment
};

std::string message(UrlIssue issue);

// One query item: a name, and a value that may be absent ("a") or empty ("a=").
struct QueryItem {
    std::string name;
    std::optional<std::string> value;

    bool operator==(const QueryItem&) const = default;
};

struct Url {
    std::string scheme;                   // empty for a relative reference; case kept
    std::optional<std::string> user;      // user-info before ':'
    std::optional<std::string> password;  // user-info after the first ':'
    std::optional<std::string> host;      // present when there is an authority; IP literals keep "[ ]"
    std::optional<std::uint16_t> port;
    std::string path;
    std::optional<std::string> query;     // without '?'
    std::optional<std::string> fragment;  // without '#'

    bool operator==(const Url&) const = default;

    // The reference as text (RFC 3986 §5.3), from the parts as they stand.
    std::string text() const;
    // The text of a complete absolute URL (a scheme, and parts that parse back as themselves),
    // or nothing.
    std::optional<std::string> absoluteString() const;

    // The host without the brackets of an IP literal, percent-decoded.
    std::optional<std::string> hostName() const;

    // The items of the query in order, names and values percent-decoded; '+' stays '+'.
    // An absent or empty query has none.
    std::vector<QueryItem> queryItems() const;
    // Replaces the query with these items, strictly encoded; an empty list removes the query.
    void setQueryItems(const std::vector<QueryItem>& items);
    // Adds one segment to the path, strictly encoded (a '/' in it is escaped).
    // Throws `Error<UrlIssue>` for "", "." or "..".
    void appendPathComponent(std::string_view component);
};

// Parses a URI reference (absolute or relative). Refused, never repaired: characters outside the
// grammar (spaces, non-ASCII, controls, stray '[' ']' …), invalid percent-escapes, a port that is
// empty, above 65535 or written with leading zeros, an invalid IPv6 literal.
std::optional<Url> parse(std::string_view text);

// Every byte outside A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex).
std::string percentEncoded(std::string_view text);
// Decodes every %XX; a '%' not followed by two hex digits gives nothing. '+' stays '+'.
std::optional<std::string> percentDecoded(std::string_view text);

// An application/x-www-form-urlencoded body: "name=value" pairs in the given order, joined by
// '&', names and values strictly encoded (a space is "%20", never '+').
std::string formEncoded(const std::vector<std::pair<std::string, std::string>>& fields);

}  // namespace brindlery::platform::url
