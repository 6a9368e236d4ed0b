/*
 * Judges whether a name is one plain path component, and joins it to a folder only after that
 * check.
 */
#include "platform/files/file_names.hpp"

#include "platform/base/error.hpp"
#include "platform/files/file_issue.hpp"

namespace brindlery::platform::files {

bool isBareFileName(std::string_view name) noexcept {
    if (name.empty() || name.size() > maxFileNameBytes) return false;
    if (name == "." || name == "..") return false;
    return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

std::filesystem::path childPath(const std::filesystem::path& folder, std::string_view name) {
    if (!isBareFileName(name)) throw Error<FileIssue>(FileIssue::badName);
    // Appending an absolute path would discard folder altogether; the check's ban on '/' rules
    // that out.
    return folder / std::filesystem::path(std::string(name));
}

}  // namespace brindlery::platform::files
