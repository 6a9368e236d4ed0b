/*
 * Maps each text error code to a French sentence; the switch has no default, so a compiler that
 * warns about unhandled enumerators points at a code added without one.
 */
#include "platform/text/text_issue.hpp"

namespace brindlery::platform::text {

std::string message(TextIssue issue) {
    switch (issue) {
        case TextIssue::invalidUTF8:
            return "Le texte n’est pas de l’UTF-8 valide.";
        case TextIssue::invalidPattern:
            return "L’expression de recherche est invalide.";
        case TextIssue::invalidReplacement:
            return "Le modèle de remplacement est invalide.";
        case TextIssue::matchTooCostly:
            return "La recherche dans le texte a été interrompue car elle prenait trop de temps.";
        case TextIssue::unicodeDataUnavailable:
            return "Les tables Unicode sont indisponibles.";
    }
    // Reached only by a value that matches no enumerator.
    return "Erreur de texte inconnue.";
}

}  // namespace brindlery::platform::text
