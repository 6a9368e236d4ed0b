#pragma once
// Secure randomness and the UUID texts the stored records use as identifiers.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"

namespace brindlery::platform::crypto {

// `count` bytes from the system's secure generator; throws Error<CryptoIssue>(randomUnavailable).
Bytes randomBytes(std::size_t count);

using UUIDBytes = std::array<std::uint8_t, 16>;

// A random version 4 UUID written as the platform writes it: upper case, 8-4-4-4-12.
std::string makeUUID();

// Strictly 36 characters, hyphens at 8, 13, 18 and 23, hexadecimal digits of either case elsewhere.
std::optional<UUIDBytes> parseUUID(std::string_view text);

// The canonical (upper-case) text of a UUID.
std::string uuidText(const UUIDBytes& uuid);

// parseUUID then uuidText: the canonical form of a valid UUID text, nothing otherwise.
std::optional<std::string> canonicalUUID(std::string_view text);

}  // namespace brindlery::platform::crypto
