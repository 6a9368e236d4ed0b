#pragma once

#include <string>

namespace brindlery::platform::text {

enum class TextIssue {
    invalidUTF8,             // bytes that are not well-formed UTF-8 where text is required
    invalidPattern,          // a regular expression that does not compile
    invalidReplacement,      // a replacement template naming a group the pattern does not have
    matchTooCostly,          // a regular-expression search stopped by its time or memory limit
    unicodeDataUnavailable,  // the Unicode tables could not be loaded
};

std::string message(TextIssue issue);

}  // namespace brindlery::platform::text
