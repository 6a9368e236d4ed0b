#pragma once
// The two ways a backup can fail: while it is being made (export) and while one is read back or
// installed (import). Both carry the French sentence the backup controls show as they are.

#include <array>
#include <exception>
#include <string>
#include <string_view>

#include "platform/base/error.hpp"

namespace brindlery::archive {

enum class ExportIssue {
    photo,     // a garment's photo cannot go into the archive; the error names the garment
    tooLarge,  // beyond what the classic ZIP format can hold
};
inline constexpr std::array<ExportIssue, 2> allExportIssues{ExportIssue::photo, ExportIssue::tooLarge};
// For `photo`, the sentence around an empty garment name; ExportError gives the real one.
std::string message(ExportIssue issue);

// The export's failure: the case, and for `photo` the name of the garment whose photo failed.
class ExportError : public std::exception {
public:
    explicit ExportError(ExportIssue issue, std::string garmentName = {});

    ExportIssue code() const noexcept { return code_; }
    const std::string& garmentName() const noexcept { return garmentName_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    ExportIssue code_;
    std::string garmentName_;
    std::string text_;
};

enum class ArchiveIssue {
    format,    // not exactly the layout our own export writes
    limit,     // a file or an entry beyond its size cap
    content,   // the library, the garments and the catalogue are incomplete or disagree
    photo,     // a referenced photo is missing or not a readable image
    occupied,  // the current library is not empty, or the store cannot take a restore now
    conflict,  // a setting or a photo file already there differs from the backup's
};
inline constexpr std::array<ArchiveIssue, 6> allArchiveIssues{ArchiveIssue::format, ArchiveIssue::limit,
    ArchiveIssue::content, ArchiveIssue::photo, ArchiveIssue::occupied, ArchiveIssue::conflict};
std::string message(ArchiveIssue issue);

using ArchiveError = Error<ArchiveIssue>;

}  // namespace brindlery::archive
