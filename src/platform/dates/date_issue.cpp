/*
 * Maps a date error code to a French sentence, with a general one for a value outside the
 * enumeration.
 */
#include "platform/dates/date_issue.hpp"

namespace brindlery::platform::dates {

std::string message(DateIssue issue) {
    switch (issue) {
        case DateIssue::unknownTimeZone: return "Ce fuseau horaire est inconnu.";
        case DateIssue::invalidTimeZoneName: return "Ce nom de fuseau horaire n’est pas valide.";
    }
    return "Erreur de date.";
}

}  // namespace brindlery::platform::dates
