#pragma once
// Names that come from outside (archives, requests, stored records) must be checked before they are
// joined to a folder, so that "..", "a/b" or an embedded NUL can never reach another file.

#include <filesystem>
#include <string_view>

namespace brindlery::platform::files {

// Longest name a Linux file system takes for one path component.
inline constexpr std::size_t maxFileNameBytes = 255;

// True for a single path component: not empty, at most maxFileNameBytes bytes, no '/', no NUL,
// and neither "." nor "..".
bool isBareFileName(std::string_view name) noexcept;

// folder / name, after checking name with isBareFileName; throws Error<FileIssue>(badName).
std::filesystem::path childPath(const std::filesystem::path& folder, std::string_view name);

}  // namespace brindlery::platform::files
