#pragma once
// Failures of the notification centre.

#include <string>

namespace brindlery::platform::notifications {

enum class NotificationIssue {
    notAllowed,     // adding while notifications are not authorised
    badIdentifier,  // an empty request identifier
    badTrigger,     // date components out of range, or an interval that cannot fire
    storeFailed,    // the pending requests could not be saved
};

std::string message(NotificationIssue issue);

}  // namespace brindlery::platform::notifications
