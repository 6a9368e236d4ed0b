#pragma once
// Failures of reading and writing JSON. A sentence that ends with " : " carries, as its detail,
// where in the document the fault lies (a key path such as "garments[3].category").

#include <string>

#include "platform/base/error.hpp"

namespace brindlery::platform::json {

enum class JsonIssue {
    malformed,     // not JSON text: syntax, invalid UTF-8, bytes after the value
    tooDeep,       // arrays and objects nested beyond the cap
    missingKey,    // a required key is absent
    nullValue,     // a required key holds null
    wrongType,     // a value of another JSON type than the one expected
    notInteger,    // a number with a fraction where an integer is expected
    outOfRange,    // an integer that does not fit the expected type
    unknownValue,  // a text that is not exactly one of an enumeration's raw names
    notFinite,     // writing NaN or an infinity
    invalidText,   // writing a string that is not valid UTF-8
};

std::string message(JsonIssue issue);

using JsonError = Error<JsonIssue>;

}  // namespace brindlery::platform::json
