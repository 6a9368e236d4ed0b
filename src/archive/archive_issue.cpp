#include "archive/archive_issue.hpp"

#include <utility>

namespace brindlery::archive {

namespace {

std::string photoSentence(std::string_view garmentName) {
    std::string text = "La photo de « ";
    text += garmentName;
    text += " » est illisible. Vérifie la fiche avant de réessayer.";
    return text;
}

}  // namespace

std::string message(ExportIssue issue) {
    switch (issue) {
        case ExportIssue::photo: return photoSentence({});
        case ExportIssue::tooLarge: return "Le dressing dépasse la capacité du format ZIP classique.";
    }
    return {};
}

ExportError::ExportError(ExportIssue issue, std::string garmentName)
    : code_(issue),
      garmentName_(std::move(garmentName)),
      text_(issue == ExportIssue::photo ? photoSentence(garmentName_) : message(issue)) {}

std::string message(ArchiveIssue issue) {
    switch (issue) {
        case ArchiveIssue::format:
            return "Choisis le ZIP d’origine créé par « Exporter mon dressing », sans le décompresser.";
        case ArchiveIssue::limit: return "Ce fichier est trop volumineux pour un import sur l’iPhone.";
        case ArchiveIssue::content: return "Le catalogue est incomplet ou incohérent. Exporte à nouveau le dressing.";
        case ArchiveIssue::photo:
            return "Une photo manque ou est illisible. Vérifie les images dans le dressing de départ.";
        case ArchiveIssue::occupied:
            return "L’import nécessite un dressing et un carnet vides. Tes données restent intactes.";
        case ArchiveIssue::conflict:
            return "Une photo ou un réglage existe déjà avec un contenu différent. Rien n’a été remplacé.";
    }
    return {};
}

}  // namespace brindlery::archive
