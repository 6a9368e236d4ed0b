/*
 * Splits a URL reference into still-encoded parts, checks each against its allowed characters, and
 * builds text back from parts. parse cuts from the outside in: scheme, fragment, query, authority,
 * and what is left is the path; the first part that fails its check ends the parse with nothing.
 * text joins the parts without checks, and absoluteString parses that text again to prove it
 * stands for the same parts. Query items and path components are escaped by percentEncoded when
 * written, and queryItems decodes names and values after splitting.
 */
#include "platform/url/url.hpp"

#include <arpa/inet.h>

#include "platform/base/error.hpp"

namespace brindlery::platform::url {

std::string message(UrlIssue issue) {
    switch (issue) {
        case UrlIssue::badPathComponent: return "Ce nom ne peut pas servir d’élément d’adresse.";
    }
    return "Adresse invalide.";
}

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
// Needs a character isHex accepts. Setting bit 0x20 lowers a letter, so 'C' and 'c' both give 12.
int hexValue(char c) { return isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }

bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) {
    switch (c) {
        case '!': case '$': case '&': case '\'': case '(': case ')':
        case '*': case '+': case ',': case ';': case '=': return true;
        default: return false;
    }
}

// Whether a well-formed %XX starts at `i`.
bool escapeAt(std::string_view text, std::size_t i) {
    // Both digits must lie inside the text, so "%4" at the end is no escape.
    return i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2]);
}

// Whether `text` is made of the characters `allowed` accepts and well-formed %XX escapes.
template <class Allowed>
bool validPart(std::string_view text, Allowed allowed) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (!escapeAt(text, i)) return false;
            i += 2;
        } else if (!allowed(c)) {
            return false;
        }
    }
    return true;
}

bool isPchar(char c) { return isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@'; }
bool validPath(std::string_view s) { return validPart(s, [](char c) { return isPchar(c) || c == '/'; }); }
bool validQuery(std::string_view s) {
    return validPart(s, [](char c) { return isPchar(c) || c == '/' || c == '?'; });
}
bool validUserInfo(std::string_view s) {
    return validPart(s, [](char c) { return isUnreserved(c) || isSubDelim(c) || c == ':'; });
}
bool validRegName(std::string_view s) {
    return validPart(s, [](char c) { return isUnreserved(c) || isSubDelim(c); });
}

bool validScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0])) return false;
    for (char c : s) {
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

// The inside of "[ ]": an IPv6 address, or the IPvFuture form "v" HEX "." text.
bool validIpLiteral(std::string_view s) {
    if (!s.empty() && (s[0] == 'v' || s[0] == 'V')) {
        const auto dot = s.find('.');
        // At least one hex digit must stand between the 'v' and the dot, and something after the
        // dot: "v1.x" has its dot at 2 and passes, "v.x" does not.
        if (dot == std::string_view::npos || dot < 2 || dot + 1 == s.size()) return false;
        for (std::size_t i = 1; i < dot; ++i) {
            if (!isHex(s[i])) return false;
        }
        for (char c : s.substr(dot + 1)) {
            if (!isUnreserved(c) && !isSubDelim(c) && c != ':') return false;
        }
        return true;
    }
    // The longest IPv6 spelling, with an IPv4 tail written out, takes 45 characters.
    if (s.size() > 45) return false;
    // inet_pton needs a terminated string, which a view into a longer text is not.
    std::string copy(s);
    unsigned char address[16];
    return inet_pton(AF_INET6, copy.c_str(), address) == 1;
}

bool parsePort(std::string_view s, std::uint16_t& port) {
    // Leading zeros are refused too: the port is kept as a number and must print back as it came.
    if (s.empty() || s.size() > 5 || (s.size() > 1 && s[0] == '0')) return false;
    unsigned value = 0;
    for (char c : s) {
        if (!isDigit(c)) return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // Five digits reach at most 99999, so the sum cannot overflow before this check.
    if (value > 65535) return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

bool parseAuthority(std::string_view authority, Url& url) {
    // Cuts at the first '@'; a second one would land in the host or port, where no check accepts
    // it.
    const auto at = authority.find('@');
    if (at != std::string_view::npos) {
        const auto info = authority.substr(0, at);
        if (!validUserInfo(info)) return false;
        const auto colon = info.find(':');
        // Without a colon the whole user-info is the user. "u:p:q" gives user "u" and password
        // "p:q".
        url.user = std::string(info.substr(0, colon));
        if (colon != std::string_view::npos) url.password = std::string(info.substr(colon + 1));
        authority.remove_prefix(at + 1);
    }
    std::string_view portText;
    // Kept apart from portText so that "host:" reaches parsePort with empty text and is refused,
    // while "host" has no port at all.
    bool hasPort = false;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos || !validIpLiteral(authority.substr(1, close - 1))) return false;
        const auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return false;
            hasPort = true;
            portText = after.substr(1);
        }
        url.host = std::string(authority.substr(0, close + 1));
    } else {
        // Only the last colon can start a port; an earlier one stays in the name and fails
        // validRegName.
        const auto colon = authority.rfind(':');
        if (colon != std::string_view::npos) {
            hasPort = true;
            portText = authority.substr(colon + 1);
            authority = authority.substr(0, colon);
        }
        if (!validRegName(authority)) return false;
        url.host = std::string(authority);
    }
    if (hasPort) {
        std::uint16_t port = 0;
        if (!parsePort(portText, port)) return false;
        url.port = port;
    }
    return true;
}

}  // namespace

std::optional<Url> parse(std::string_view text) {
    Url url;
    std::string_view rest = text;

    const auto colon = rest.find(':');
    // With no delimiter this is npos, the largest value, so the comparison below holds for any
    // colon.
    const auto delimiter = rest.find_first_of("/?#");
    if (colon != std::string_view::npos && colon < delimiter) {
        // A colon before any '/', '?' or '#' ends a scheme; a relative path may not hold one there.
        if (!validScheme(rest.substr(0, colon))) return std::nullopt;
        url.scheme = std::string(rest.substr(0, colon));
        rest.remove_prefix(colon + 1);
    }

    // The fragment goes first because it may hold a '?': "p?a#b?c" has query "a" and fragment
    // "b?c".
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        const auto fragment = rest.substr(hash + 1);
        if (!validQuery(fragment)) return std::nullopt;
        url.fragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        const auto query = rest.substr(question + 1);
        if (!validQuery(query)) return std::nullopt;
        url.query = std::string(query);
        rest = rest.substr(0, question);
    }

    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        // Query and fragment are already gone, so the authority runs to the next slash or the end.
        const auto slash = rest.find('/');
        if (!parseAuthority(rest.substr(0, slash), url)) return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    if (!validPath(rest)) return std::nullopt;
    url.path = std::string(rest);
    return url;
}

std::string Url::text() const {
    std::string out;
    if (!scheme.empty()) {
        out += scheme;
        out += ':';
    }
    // Any one authority part brings the "//", with an empty host if none is set.
    if (host || user || password || port) {
        out += "//";
        if (user || password) {
            out += user.value_or("");
            if (password) {
                out += ':';
                out += *password;
            }
            out += '@';
        }
        out += host.value_or("");
        if (port) {
            out += ':';
            out += std::to_string(*port);
        }
    }
    out += path;
    if (query) {
        out += '?';
        out += *query;
    }
    if (fragment) {
        out += '#';
        out += *fragment;
    }
    return out;
}

std::optional<std::string> Url::absoluteString() const {
    if (scheme.empty()) return std::nullopt;
    std::string out = text();
    const auto back = parse(out);
    if (!back || *back != *this) return std::nullopt;
    return out;
}

std::optional<std::string> Url::hostName() const {
    if (!host) return std::nullopt;
    std::string_view h = *host;
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') return std::string(h.substr(1, h.size() - 2));
    return percentDecoded(h);
}

std::vector<QueryItem> Url::queryItems() const {
    std::vector<QueryItem> items;
    if (!query || query->empty()) return items;
    std::string_view rest = *query;
    // Ends after the piece with no '&' behind it, so empty pieces count: "a&&b=" gives "a" and ""
    // without values, then "b" with an empty value.
    while (true) {
        const auto amp = rest.find('&');
        const auto piece = rest.substr(0, amp);
        const auto eq = piece.find('=');
        QueryItem item;
        // Splitting comes before decoding, so an escaped '&' or '=' stays inside its item. A name
        // that cannot be decoded is kept as it stands.
        item.name = percentDecoded(piece.substr(0, eq)).value_or(std::string(piece.substr(0, eq)));
        if (eq != std::string_view::npos) {
            const auto value = piece.substr(eq + 1);
            item.value = percentDecoded(value).value_or(std::string(value));
        }
        items.push_back(std::move(item));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return items;
}

void Url::setQueryItems(const std::vector<QueryItem>& items) {
    if (items.empty()) {
        query.reset();
        return;
    }
    std::string out;
    for (const auto& item : items) {
        if (&item != &items.front()) out += '&';  // an item may be empty, so `out` cannot tell
        out += percentEncoded(item.name);
        if (item.value) {
            out += '=';
            out += percentEncoded(*item.value);
        }
    }
    query = std::move(out);
}

void Url::appendPathComponent(std::string_view component) {
    if (component.empty() || component == "." || component == "..") throw Error<UrlIssue>(UrlIssue::badPathComponent);
    // Avoids a double slash: "a/" and "b" give "a/b", an empty path gives "/b".
    if (path.empty() || path.back() != '/') path += '/';
    path += percentEncoded(component);
}

std::string percentEncoded(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (char c : text) {
        if (isUnreserved(c)) {
            out += c;
        } else {
            // A plain char may be negative, and its shifted value would then index outside
            // hexDigits. "é" is C3 A9 and gives "%C3%A9".
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += hexDigits[b >> 4];
            out += hexDigits[b & 15];
        }
    }
    return out;
}

std::optional<std::string> percentDecoded(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (!escapeAt(text, i)) return std::nullopt;
        // "C3" is 12 * 16 + 3 = 195. The result is raw bytes and is not checked as UTF-8.
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    return out;
}

std::string formEncoded(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& field : fields) {
        const auto& [name, value] = field;
        // The reference is to the element itself, so comparing addresses finds the first pair even
        // if pairs are equal.
        if (&field != &fields.front()) out += '&';
        out += percentEncoded(name);
        out += '=';
        out += percentEncoded(value);
    }
    return out;
}

}  // namespace brindlery::platform::url
