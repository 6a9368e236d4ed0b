/*
 * Turns each view-layer failure into a French sentence that can be shown to the reader.
 */
#include "ui/error.hpp"

namespace brindlery::ui {

std::string message(UiError e) {
    switch (e) {
        case UiError::unknownElement: return "Aucun élément affiché ne correspond.";
        case UiError::wrongKind: return "Cet élément ne réagit pas à cette action.";
        case UiError::missingStore: return "Une donnée attendue n’a pas été fournie à l’écran.";
        case UiError::unstableRender: return "L’affichage ne se stabilise pas.";
        case UiError::noPresentation: return "Aucune fenêtre de ce type n’est ouverte.";
        case UiError::notSettled: return "Le travail en attente ne se termine pas.";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; without it the
    // function would end without returning.
    return "Erreur de l’affichage.";
}

}  // namespace brindlery::ui
