#pragma once
// The first characters of a garment or wish text, without counting clusters when the text is
// plainly short enough: the readers cut every text this way, for every piece of every proposal.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text/graphemes.hpp"

namespace brindlery::engine::detail {

// A text of at most `count` scalars has at most `count` user-perceived characters.
inline bool fitsIn(std::string_view value, std::size_t count) {
    if (value.size() <= count) return true;
    std::size_t scalars = 0;
    for (char c : value) scalars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return scalars <= count;
}

// The first `count` characters of `value`; `storage` holds them when the text had to be cut.
inline std::string_view characterPrefix(std::string_view value, std::size_t count, std::string& storage) {
    if (fitsIn(value, count)) return value;
    storage = platform::text::graphemePrefix(value, count);
    return storage;
}

}  // namespace brindlery::engine::detail
