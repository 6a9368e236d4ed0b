/*
 * Turns each issue into a stable raw name and a French sentence for display, and reads the raw
 * name back by searching the list of cases.
 */
#include "platform/image/image_issue.hpp"

namespace brindlery::platform::image {

std::string_view rawValue(ImageIssue issue) {
    switch (issue) {
        case ImageIssue::notAnImage: return "notAnImage";
        case ImageIssue::tooLarge: return "tooLarge";
        case ImageIssue::unsupported: return "unsupported";
        case ImageIssue::badRequest: return "badRequest";
        case ImageIssue::encoding: return "encoding";
    }
    // Reached only by a value outside the enumerators, which gives an empty view.
    return {};
}

template <>
std::optional<ImageIssue> fromRaw<ImageIssue>(std::string_view raw) {
    // Searching through rawValue keeps both directions in step; a new issue must also join
    // imageIssueCases to be found here.
    for (auto issue : allCases<ImageIssue>) {
        if (rawValue(issue) == raw) return issue;
    }
    return std::nullopt;
}

std::string message(ImageIssue issue) {
    switch (issue) {
        case ImageIssue::notAnImage: return "Ce fichier n’est pas une image lisible.";
        case ImageIssue::tooLarge: return "Cette image est trop grande.";
        case ImageIssue::unsupported: return "Ce format d’image n’est pas pris en charge.";
        case ImageIssue::badRequest: return "Cette demande d’image n’est pas valable.";
        case ImageIssue::encoding: return "L’image n’a pas pu être enregistrée.";
    }
    return {};
}

}  // namespace brindlery::platform::image
