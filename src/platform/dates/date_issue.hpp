#pragma once

#include <string>

namespace brindlery::platform::dates {

enum class DateIssue {
    unknownTimeZone,    // a well-formed name that the zone database does not hold
    invalidTimeZoneName,  // not a zone name at all (path-like, empty, stray characters)
};

std::string message(DateIssue issue);

}  // namespace brindlery::platform::dates
