#pragma once
// Raw bytes as every layer passes them around, with the two conversions from and to text that
// come up everywhere (JSON files, hashes of UTF-8 text).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brindlery {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace brindlery
