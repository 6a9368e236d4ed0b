#pragma once
// The one rule that turns a stored photo name into a file: the thumbnails, the backup export and
// every screen that shows or reads a garment photo go through it.
//
// Photo names come from the library file, which a restored backup fills from outside, so a name is
// joined to a folder only when it is a safe bare file name.

#include <filesystem>
#include <optional>
#include <string_view>

namespace brindlery::model {

// The folder the store writes the photos to, inside the documents folder.
inline constexpr std::string_view photosFolderName = "Photos";
// The read-only folder of bundled photos, looked at when a photo is not in "Photos".
inline constexpr std::string_view seedPhotosFolderName = "Seed/Photos";

// A single path component that cannot reach another file: not empty, not "." or "..", at most 255
// bytes, and no "/", "\" or control character (C0, DEL or C1).
bool isSafePhotoName(std::string_view name) noexcept;

// "Photos/<name>" of `documents` when a file is there, else "Seed/Photos/<name>",
// which is not checked. Nothing for a name that is not safe.
std::optional<std::filesystem::path> photoPath(const std::filesystem::path& documents, std::string_view name);

}  // namespace brindlery::model
