/*
 * Gives each shell failure its French text; the missing-asset one ends in a colon and a space, so
 * a name can follow it directly.
 */
#include "shell/shell_error.hpp"

namespace brindlery::shell {

std::string message(ShellError e) {
    switch (e) {
        case ShellError::listenFailed: return "Impossible d’ouvrir le serveur local sur 127.0.0.1.";
        case ShellError::missingAsset: return "Un fichier de l’interface web est introuvable : ";
        case ShellError::alreadyStarted: return "Le serveur local est déjà démarré.";
    }
    return "Erreur du serveur local.";
}

}  // namespace brindlery::shell
