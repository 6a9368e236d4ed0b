#pragma once
// Writing JSON values as text, byte for byte the same for the same value.
//
// Keys are written in ascending code-point order at every depth. Strings stay UTF-8: non-ASCII
// characters are written as they are; quotes, backslashes and control characters are escaped
// (\b \f \n \r \t, otherwise \u00XX). Integers are written as integers; a double is written in
// the shortest form that reads back to the same value, without a fraction when it is whole
// (1.0 → 1, 0.1 → 0.1, 1e21 → 1e+21); a negative zero is written 0.

#include <string>

#include "platform/json/value.hpp"

namespace brindlery::platform::json {

struct WriteOptions {
    // Compact: no whitespace at all. Pretty: one value per line, two spaces of indent per level,
    // " : " between a key and its value; an empty array or object stays "[]" or "{}".
    bool pretty = false;
    // "/" written as "\/" (the library file) or left plain (the backup's entries).
    bool escapeSlashes = true;

    friend bool operator==(const WriteOptions&, const WriteOptions&) = default;
};

// Throws JsonError: notFinite for NaN or an infinity, invalidText for a string or key that is not
// valid UTF-8, tooDeep beyond `maximumDepth` levels, wrongType for a binary value.
std::string write(const Value& value, const WriteOptions& options = {});

}  // namespace brindlery::platform::json
