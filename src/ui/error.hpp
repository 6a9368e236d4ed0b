#pragma once
// Failures of the view layer: events aimed at nothing, a tree that never settles, a missing store.

#include <string>

#include "platform/base/error.hpp"

namespace brindlery::ui {

enum class UiError { unknownElement, wrongKind, missingStore, unstableRender, noPresentation, notSettled };

std::string message(UiError e);

using UiFailure = Error<UiError>;

}  // namespace brindlery::ui
