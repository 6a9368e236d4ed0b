#pragma once

#include <string>

namespace brindlery::platform::defaults {

enum class DefaultsIssue {
    tooLarge,     // the settings would no longer fit the size the store reads back
    invalidText,  // a key or a text value is not valid UTF-8
};

std::string message(DefaultsIssue issue);

}  // namespace brindlery::platform::defaults
