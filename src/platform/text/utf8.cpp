/*
 * Checks, repairs and converts UTF-8, with one decoder, decodeUTF8, as the single place that knows
 * which byte sequences are well formed. firstInvalid runs it over the bytes to find the first
 * fault, and the validating, throwing and repairing functions all start from that offset.
 * toScalars and fromScalars convert whole texts by repeated decoding or appending. Nothing is
 * shared between calls; the caller's offset is the only position kept.
 */
#include "platform/text/utf8.hpp"

#include <cstdint>
#include <cstring>

#include "platform/base/error.hpp"
#include "platform/text/text_issue.hpp"

namespace brindlery::platform::text {

namespace {

// Offset of the first byte of the first malformed sequence, or text.size().
std::size_t firstInvalid(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        // Most of our text is ASCII: skip it eight bytes at a time.
        while (i + 8 <= n) {
            std::uint64_t word;
            // memcpy reads from any alignment, and the mask tests the top bit of each byte, so
            // byte order does not matter.
            std::memcpy(&word, s + i, 8);
            if (word & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= n) break;
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        // Decode on a copy, so that i still marks the start of the sequence if it turns out to be
        // malformed.
        std::size_t next = i;
        if (decodeUTF8(text, next) == replacementCharacter) {
            // U+FFFD itself is EF BF BD: only a real replacement is a fault.
            if (!(next - i == 3 && s[i] == 0xEF && s[i + 1] == 0xBF && s[i + 2] == 0xBD)) return i;
        }
        i = next;
    }
    return n;
}

}  // namespace

char32_t decodeUTF8(std::string_view text, std::size_t& offset) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    const unsigned char lead = s[offset++];
    if (lead < 0x80) return lead;
    int trail;
    char32_t scalar;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the first trail byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
        scalar = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        scalar = lead & 0x0F;
        // E0 9F BF would spell U+07FF, which fits two bytes, so the first trail byte starts at A0
        // here.
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        scalar = lead & 0x07;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
    } else {
        return replacementCharacter;
    }
    for (int k = 0; k < trail; ++k) {
        // The offending byte is not consumed, so the next call starts on it: E2 82 41 gives U+FFFD
        // and then 'A'.
        if (offset >= n || s[offset] < low || s[offset] > high) return replacementCharacter;
        // Six bits per trail byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        scalar = (scalar << 6) | (s[offset] & 0x3F);
        ++offset;
        low = 0x80;
        high = 0xBF;
    }
    return scalar;
}

void appendUTF8(std::string& out, char32_t c) {
    if (c >= 0xD800 && (c <= 0xDFFF || c > 0x10FFFF)) c = replacementCharacter;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool isValidUTF8(std::string_view bytes) { return firstInvalid(bytes) == bytes.size(); }

std::string requireUTF8(std::string_view bytes) {
    const std::size_t bad = firstInvalid(bytes);
    if (bad != bytes.size()) {
        throw Error<TextIssue>(TextIssue::invalidUTF8, " (octet " + std::to_string(bad) + ")");
    }
    return std::string(bytes);
}

std::string scrubbedUTF8(std::string_view bytes) {
    std::size_t i = firstInvalid(bytes);
    if (i == bytes.size()) return std::string(bytes);
    std::string out(bytes.substr(0, i));
    // Only a starting size: a lone bad byte becomes three bytes, so the result can still outgrow
    // it.
    out.reserve(bytes.size() + 8);
    while (i < bytes.size()) appendUTF8(out, decodeUTF8(bytes, i));
    return out;
}

std::u32string toScalars(std::string_view text) {
    std::u32string out;
    // Enough for any input, since each scalar uses up at least one byte.
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) out.push_back(decodeUTF8(text, i));
    return out;
}

std::string fromScalars(std::u32string_view scalars) {
    std::string out;
    out.reserve(scalars.size());
    for (char32_t c : scalars) appendUTF8(out, c);
    return out;
}

}  // namespace brindlery::platform::text
