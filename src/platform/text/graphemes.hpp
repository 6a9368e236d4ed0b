#pragma once
// User-perceived characters (extended grapheme clusters, Unicode UAX #29 as ICU implements it).
// Malformed bytes count as U+FFFD, one cluster each.

#include <cstddef>
#include <string>
#include <string_view>

namespace brindlery::platform::text {

std::size_t graphemeCount(std::string_view text);

// The first `count` clusters of the text (the whole text when it has fewer); never cuts a
// cluster, so "é" written as e + U+0301 stays whole.
std::string graphemePrefix(std::string_view text, std::size_t count);

}  // namespace brindlery::platform::text
