/*
 * Gives the French wording of runtime failures and of `Cancelled`; the day-watch text ends with a
 * colon for a detail to follow.
 */
#include "platform/runtime/runtime_issue.hpp"

namespace brindlery::platform::runtime {

std::string message(RuntimeIssue issue) {
    switch (issue) {
        case RuntimeIssue::dayWatchUnavailable: return "Le changement de jour ne peut pas être surveillé : ";
    }
    return "Erreur d’exécution.";
}

const char* Cancelled::what() const noexcept { return "L’opération a été annulée."; }

}  // namespace brindlery::platform::runtime
