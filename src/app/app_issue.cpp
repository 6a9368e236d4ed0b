/*
 * Turns a start failure into French text; the three named cases end in a space, ready for the
 * argument concerned.
 */
#include "app/app_issue.hpp"

namespace brindlery::app {

std::string message(AppIssue issue) {
    switch (issue) {
        case AppIssue::unknownArgument: return "Option inconnue : ";
        case AppIssue::missingValue: return "Valeur manquante pour l’option ";
        case AppIssue::badPort: return "Le port doit être un nombre entier de 0 à 65535 : ";
    }
    return "Démarrage impossible.";
}

}  // namespace brindlery::app
