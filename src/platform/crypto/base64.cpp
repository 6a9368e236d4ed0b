/*
 * Turns bytes into base64 text and back for two alphabets that differ in their last two
 * characters. One encoder and one decoder do the work, and the four public functions only choose
 * the alphabet or table and the padding rule. Encoding packs three bytes into 24 bits and writes
 * them as four 6-bit characters. Decoding settles whitespace and padding first, then reverses that
 * packing through a lookup table, returning nullopt at the first thing it refuses.
 */
#include "platform/crypto/base64.hpp"

#include <array>

namespace brindlery::platform::crypto {

namespace {

constexpr char standardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char urlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

using Table = std::array<std::int8_t, 256>;

// Inverts an alphabet at compile time: the entry at a character's code is its 6-bit value, so '/'
// gives 63 in the standard table.
constexpr Table tableFor(const char* alphabet) {
    Table table{};
    // Zero is the value of 'A', so characters outside the alphabet need a different mark.
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}

constexpr Table standardTable = tableFor(standardAlphabet);
constexpr Table urlTable = tableFor(urlAlphabet);

std::string encode(std::span<const std::uint8_t> bytes, const char* alphabet, bool pad) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters. Without padding this
    // may reserve up to two too many.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(alphabet[(v >> 6) & 63]);
        out.push_back(alphabet[v & 63]);
    }
    // The loop stops with 0, 1 or 2 bytes left; 0 needs no further output.
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        // Eight bits fill two characters, the second ending in four zero bits. The byte 0x41
        // becomes "QQ", or "QQ==" when padded.
        const std::uint32_t v = bytes[i] << 16;
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        if (pad) out.append("==");
    } else if (rest == 2) {
        const std::uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
        out.push_back(alphabet[(v >> 18) & 63]);
        out.push_back(alphabet[(v >> 12) & 63]);
        out.push_back(alphabet[(v >> 6) & 63]);
        if (pad) out.push_back('=');
    }
    return out;
}

bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::optional<Bytes> decode(std::string_view input, const Table& table, bool paddingRequired, Base64Options options) {
    // Declared outside the block because input becomes a view into it and is read until the end.
    std::string stripped;
    if (options.ignoreWhitespace) {
        stripped.reserve(input.size());
        for (char c : input)
            if (!isWhitespace(c)) stripped.push_back(c);
        input = stripped;
    }
    // Counts two '=' at most; a third stays in the body and makes the text refused.
    std::size_t padding = 0;
    while (padding < 2 && padding < input.size() && input[input.size() - 1 - padding] == '=') ++padding;
    const std::string_view body = input.substr(0, input.size() - padding);
    const std::size_t tail = body.size() % 4;
    // A lone last character carries 6 bits, too few for a byte.
    if (tail == 1) return std::nullopt;
    // The padding, when present, must be exactly what completes the last group.
    const std::size_t expected = tail == 0 ? 0 : 4 - tail;
    if (padding != 0 && padding != expected) return std::nullopt;
    if (paddingRequired && padding != expected) return std::nullopt;

    Bytes out;
    // The extra 2 covers the bytes that a partial last group can add.
    out.reserve(body.size() / 4 * 3 + 2);
    std::uint32_t group = 0;
    std::size_t count = 0;
    for (char c : body) {
        const int v = table[static_cast<unsigned char>(c)];
        if (v < 0) return std::nullopt;  // also a '=' inside the text
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++count == 4) {
            // The casts keep the low 8 bits, so the higher bytes need no masking.
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            count = 0;
        }
    }
    if (count == 2) {
        // Two characters hold 12 bits, 8 of them data. "QQ" gives 0x410, whose low four bits are
        // zero, and shifting by 4 yields 0x41.
        if ((group & 0x0F) != 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(group >> 4));
    } else if (count == 3) {
        // Three characters hold 18 bits, 16 of them data, so two must be zero.
        if ((group & 0x03) != 0) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return out;
}

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) { return encode(bytes, standardAlphabet, true); }

std::optional<Bytes> base64Decode(std::string_view text, Base64Options options) {
    return decode(text, standardTable, true, options);
}

std::string base64UrlEncode(std::span<const std::uint8_t> bytes) { return encode(bytes, urlAlphabet, false); }

std::optional<Bytes> base64UrlDecode(std::string_view text, Base64Options options) {
    return decode(text, urlTable, false, options);
}

}  // namespace brindlery::platform::crypto
