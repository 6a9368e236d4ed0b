#pragma once
// Hashes and checksums over bytes.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brindlery::platform::crypto {

using Sha256 = std::array<std::uint8_t, 32>;

Sha256 sha256(std::span<const std::uint8_t> bytes);
Sha256 sha256(std::string_view text);  // the UTF-8 bytes of the text

// 64 lower-case hexadecimal digits.
std::string sha256Hex(std::span<const std::uint8_t> bytes);
std::string sha256Hex(std::string_view text);

// Lower-case hexadecimal, two digits per byte.
std::string hex(std::span<const std::uint8_t> bytes);

// CRC-32 as ZIP and PNG use it. `previous` continues a running value, so that
// crc32(b, crc32(a)) == crc32(a + b); a fresh checksum starts from 0.
std::uint32_t crc32(std::span<const std::uint8_t> bytes, std::uint32_t previous = 0);

class Crc32 {
public:
    void update(std::span<const std::uint8_t> bytes) { value_ = crc32(bytes, value_); }
    std::uint32_t value() const { return value_; }

private:
    std::uint32_t value_ = 0;
};

}  // namespace brindlery::platform::crypto
