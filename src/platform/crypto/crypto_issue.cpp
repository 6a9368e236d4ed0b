/*
 * Maps a crypto error code to a French sentence, with a general one for a value outside the
 * enumeration.
 */
#include "platform/crypto/crypto_issue.hpp"

namespace brindlery::platform::crypto {

std::string message(CryptoIssue issue) {
    switch (issue) {
        case CryptoIssue::randomUnavailable: return "Le générateur aléatoire du système est indisponible.";
        case CryptoIssue::digestFailed: return "Le calcul de l’empreinte a échoué.";
    }
    return "Erreur cryptographique.";
}

}  // namespace brindlery::platform::crypto
