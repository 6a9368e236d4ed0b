#pragma once
// Base64 (RFC 4648 §4) and base64url (§5). Decoding is strict: any character outside the alphabet,
// misplaced or missing padding, or leftover bits that are not zero refuse the whole text, because a
// lenient decoder would accept two different texts for the same bytes.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"

namespace brindlery::platform::crypto {

struct Base64Options {
    // Skip spaces, tabs, CR and LF anywhere (wrapped text from mail or PEM-like files).
    bool ignoreWhitespace = false;
};

// Standard alphabet, always padded with '='.
std::string base64Encode(std::span<const std::uint8_t> bytes);
// Requires the padding ('=') that brings the length to a multiple of four.
std::optional<Bytes> base64Decode(std::string_view text, Base64Options options = {});

// URL alphabet ('-' and '_'), without padding as tokens carry it.
std::string base64UrlEncode(std::span<const std::uint8_t> bytes);
// Accepts the text unpadded, or padded exactly as base64Decode expects.
std::optional<Bytes> base64UrlDecode(std::string_view text, Base64Options options = {});

}  // namespace brindlery::platform::crypto
