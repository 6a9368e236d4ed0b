#pragma once
// Failures of the runtime itself, and the cancellation signal.

#include <exception>
#include <string>

namespace brindlery::platform::runtime {

enum class RuntimeIssue {
    dayWatchUnavailable,  // the timer that watches for midnight could not be set up
};

std::string message(RuntimeIssue issue);

// Thrown out of a task that stopped because it was cancelled. It is deliberately not an `Error<E>`:
// screens catch `Error<E>` to show a failure, and a cancelled task has nothing to show.
class Cancelled : public std::exception {
public:
    const char* what() const noexcept override;
};

}  // namespace brindlery::platform::runtime
