#pragma once
// Failures of the background task scheduler.

#include <string>

namespace brindlery::platform::tasks {

enum class TaskIssue {
    notRegistered,  // a request for an identifier that has no launch handler
    badIdentifier,  // an empty identifier
};

std::string message(TaskIssue issue);

}  // namespace brindlery::platform::tasks
