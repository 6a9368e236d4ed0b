/*
 * Turns a settings error code into a French sentence, with a general one for a value outside the
 * enumeration's named cases.
 */
#include "platform/defaults/defaults_issue.hpp"

namespace brindlery::platform::defaults {

std::string message(DefaultsIssue issue) {
    switch (issue) {
        case DefaultsIssue::tooLarge: return "Les réglages sont trop volumineux pour être enregistrés.";
        case DefaultsIssue::invalidText: return "Un réglage contient un texte illisible ; rien n’a été enregistré.";
    }
    return "Erreur de réglages.";
}

}  // namespace brindlery::platform::defaults
