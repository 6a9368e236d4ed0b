/*
 * Turns a FileIssue into its French sentence through a stateless switch that has a case for every
 * enumerator and no default, so a compiler that warns about unhandled enumerators can point here
 * when one is added.
 */
#include "platform/files/file_issue.hpp"

namespace brindlery::platform::files {

std::string message(FileIssue issue) {
    switch (issue) {
        case FileIssue::notFound: return "Le fichier est introuvable.";
        case FileIssue::exists: return "Un fichier portant ce nom existe déjà.";
        case FileIssue::tooLarge: return "Le fichier est trop volumineux.";
        case FileIssue::notRegular: return "Ce n’est pas un fichier ordinaire.";
        case FileIssue::readFailed: return "Lecture du fichier impossible : ";
        case FileIssue::writeFailed: return "Écriture du fichier impossible : ";
        case FileIssue::folderFailed: return "Accès au dossier impossible : ";
        case FileIssue::removeFailed: return "Suppression du fichier impossible : ";
        case FileIssue::badName: return "Ce nom de fichier n’est pas valable.";
        case FileIssue::badDataFolder: return "Le dossier de données indiqué n’est pas utilisable : ";
        case FileIssue::corrupt: return "Le fichier n’a pas pu être ouvert, car son contenu est endommagé.";
        case FileIssue::unknownWrite: return "Une erreur inconnue s’est produite lors de l’écriture du fichier.";
    }
    // Reached only by a value outside the enumerators, such as a cast integer; without it such a
    // value would run off the end, which is undefined behaviour.
    return "Erreur de fichier.";
}

}  // namespace brindlery::platform::files
