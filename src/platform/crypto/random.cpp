/*
 * Draws random bytes from OpenSSL and builds, reads and writes UUID texts. New identifiers and
 * canonicalised ones go through the same writer, so both come out in one upper-case form whatever
 * the case of the input.
 */
#include "platform/crypto/random.hpp"

#include <openssl/rand.h>

#include <limits>

#include "platform/base/error.hpp"
#include "platform/crypto/crypto_issue.hpp"

namespace brindlery::platform::crypto {

namespace {

// Returns 0 to 15, or -1 for a character that is not a hexadecimal digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

Bytes randomBytes(std::size_t count) {
    Bytes out(count);
    std::size_t done = 0;
    while (done < count) {
        // RAND_bytes takes its length as an int, so a larger request is filled in several parts.
        const std::size_t part = std::min<std::size_t>(count - done, std::numeric_limits<int>::max());
        if (RAND_bytes(out.data() + done, static_cast<int>(part)) != 1)
            throw Error<CryptoIssue>(CryptoIssue::randomUnavailable);
        done += part;
    }
    return out;
}

std::string makeUUID() {
    Bytes random = randomBytes(16);
    UUIDBytes uuid{};
    std::copy(random.begin(), random.end(), uuid.begin());
    // Overwrites the high four bits and keeps the random low four: 0xFF becomes 0x4F.
    uuid[6] = static_cast<std::uint8_t>((uuid[6] & 0x0F) | 0x40);  // version 4
    // Fixes the top two bits to 10, so 0xFF becomes 0xBF; 122 random bits remain in total.
    uuid[8] = static_cast<std::uint8_t>((uuid[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return uuidText(uuid);
}

std::optional<UUIDBytes> parseUUID(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    UUIDBytes out{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            continue;
        }
        const int value = hexValue(text[i]);
        if (value < 0) return std::nullopt;
        // Even nibbles fill the high half and odd ones the low half: "4F" gives 64, then 64 | 15 =
        // 79. The 36 characters less 4 hyphens make exactly 32 nibbles, so the index stays within
        // 16 bytes.
        out[nibble / 2] = static_cast<std::uint8_t>(out[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
        ++nibble;
    }
    return out;
}

std::string uuidText(const UUIDBytes& uuid) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < uuid.size(); ++i) {
        // These are byte indexes, not text positions: 4 bytes make the first 8 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(digits[uuid[i] >> 4]);
        out.push_back(digits[uuid[i] & 0x0F]);
    }
    return out;
}

std::optional<std::string> canonicalUUID(std::string_view text) {
    auto uuid = parseUUID(text);
    if (!uuid) return std::nullopt;
    return uuidText(*uuid);
}

}  // namespace brindlery::platform::crypto
