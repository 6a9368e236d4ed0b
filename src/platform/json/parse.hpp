#pragma once
// Reading bytes as one JSON value.

#include <string_view>

#include "platform/base/bytes.hpp"
#include "platform/json/value.hpp"

namespace brindlery::platform::json {

// The bytes must hold exactly one JSON value in UTF-8 (a leading byte-order mark is skipped),
// with arrays and objects nested at most `maximumDepth` deep. Throws JsonError: malformed (syntax,
// invalid UTF-8, a number too large for a double, bytes after the value) or tooDeep.
// When a key appears twice in an object, the last value wins.
Value parse(std::string_view bytes);
inline Value parse(const Bytes& bytes) {
    return parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace brindlery::platform::json
