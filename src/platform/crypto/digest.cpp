/*
 * Computes SHA-256 through OpenSSL and CRC-32 through zlib, and writes bytes as hexadecimal. The
 * text overloads view the characters as bytes, so text and byte input share one hashing path, and
 * the hex variants format that result.
 */
#include "platform/crypto/digest.hpp"

#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>

#include "platform/base/error.hpp"
#include "platform/crypto/crypto_issue.hpp"

namespace brindlery::platform::crypto {

namespace {

std::span<const std::uint8_t> spanOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Sha256 sha256(std::span<const std::uint8_t> bytes) {
    Sha256 out{};
    unsigned int length = 0;
    // Both the return code and the written length must match, so a failure throws rather than
    // returning a zero-filled or partial digest.
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != out.size())
        throw Error<CryptoIssue>(CryptoIssue::digestFailed);
    return out;
}

Sha256 sha256(std::string_view text) { return sha256(spanOf(text)); }

std::string sha256Hex(std::span<const std::uint8_t> bytes) { return hex(sha256(bytes)); }

std::string sha256Hex(std::string_view text) { return hex(sha256(text)); }

std::string hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The high half comes first: 0xAF becomes "af".
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return out;
}

std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous) {
    // zlib takes lengths as uInt; feed very large spans in slices.
    constexpr std::size_t slice = 1u << 30;
    // With an empty span the loop is skipped and the previous value comes back unchanged.
    uLong value = previous;
    for (std::size_t offset = 0; offset < bytes.size(); offset += slice) {
        const std::size_t length = std::min(slice, bytes.size() - offset);
        // The leading :: selects zlib's function; the unqualified name would find this namespace's
        // own.
        value = ::crc32(value, bytes.data() + offset, static_cast<uInt>(length));
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace brindlery::platform::crypto
