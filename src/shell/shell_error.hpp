#pragma once
// Failures of the web shell.

#include <string>

#include "platform/base/error.hpp"

namespace brindlery::shell {

enum class ShellError { listenFailed, missingAsset, alreadyStarted };

std::string message(ShellError e);

using ShellFailure = Error<ShellError>;

}  // namespace brindlery::shell
