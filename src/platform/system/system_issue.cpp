/*
 * Maps each failure of the system services to a French sentence.
 */
#include "platform/system/system_issue.hpp"

namespace brindlery::platform::system {

std::string message(SystemIssue issue) {
    switch (issue) {
        case SystemIssue::badLink: return "Ce lien n’est pas valable.";
        case SystemIssue::linkTooLong: return "Ce lien est trop long.";
        case SystemIssue::schemeRefused: return "Ce type de lien ne peut pas être ouvert.";
        // Ends in a colon and a space to leave room for a detail, as does channelFailed, which the
        // link listener throws with the system's error text.
        case SystemIssue::openFailed: return "Impossible d’ouvrir le lien : ";
        case SystemIssue::noRuntimeFolder: return "Le dossier d’exécution de la session (XDG_RUNTIME_DIR) est introuvable.";
        case SystemIssue::channelFailed: return "Impossible de préparer la réception des liens : ";
        case SystemIssue::alreadyRunning: return "Le programme est déjà ouvert.";
        case SystemIssue::notRunning: return "Le programme n’est pas ouvert : le lien n’a pas pu lui être transmis.";
        case SystemIssue::linkRefused: return "Le programme a refusé ce lien.";
    }
    // Reached only by a value outside the enumeration, as the switch covers every enumerator.
    return "Erreur du système.";
}

}  // namespace brindlery::platform::system
