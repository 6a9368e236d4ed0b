/*
 * Turns each JsonIssue into the French sentence shown for it. The sentences end in " : " so that
 * the detail, usually a key path, can be put straight after them.
 */
#include "platform/json/json_issue.hpp"

namespace brindlery::platform::json {

// The switch has no default, so a compiler that checks enumerations can point out an enumerator
// added without its sentence.
std::string message(JsonIssue issue) {
    switch (issue) {
        case JsonIssue::malformed:
            return "Les données n’ont pas pu être lues, car elles ne sont pas au format JSON : ";
        case JsonIssue::tooDeep:
            return "Les données n’ont pas pu être lues, car elles sont imbriquées trop profondément : ";
        case JsonIssue::missingKey:
            return "Les données n’ont pas pu être lues, car une valeur est absente : ";
        case JsonIssue::nullValue:
            return "Les données n’ont pas pu être lues, car une valeur requise est nulle : ";
        case JsonIssue::wrongType:
            return "Les données n’ont pas pu être lues, car une valeur n’est pas du bon type : ";
        case JsonIssue::notInteger:
            return "Les données n’ont pas pu être lues, car un nombre n’est pas entier : ";
        case JsonIssue::outOfRange:
            return "Les données n’ont pas pu être lues, car un nombre est hors limites : ";
        case JsonIssue::unknownValue:
            return "Les données n’ont pas pu être lues, car une valeur n’est pas reconnue : ";
        case JsonIssue::notFinite:
            return "Les données n’ont pas pu être écrites, car un nombre n’est pas fini : ";
        case JsonIssue::invalidText:
            return "Les données n’ont pas pu être écrites, car un texte n’est pas en UTF-8 valide : ";
    }
    // Reached only when the value matches no enumerator. This sentence is closed by a full stop,
    // so it has no place for a detail.
    return "Erreur de données JSON.";
}

}  // namespace brindlery::platform::json
