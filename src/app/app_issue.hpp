#pragma once
// Failures of the program's start: its command line.

#include <string>

#include "platform/base/error.hpp"

namespace brindlery::app {

enum class AppIssue {
    unknownArgument,  // an option the program does not know
    missingValue,     // an option given without its value
    badPort,          // not a whole number from 0 to 65535
};

std::string message(AppIssue issue);

using AppError = Error<AppIssue>;

}  // namespace brindlery::app
