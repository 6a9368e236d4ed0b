#pragma once
// The file operations the stores rely on. Every file written here is created 0600 and every folder
// 0700: the platform's "complete file protection" has no Linux counterpart, so owner-only access is
// what we can offer. Writes never leave a partial file under the final name.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/bytes.hpp"

namespace brindlery::platform::files {

// Replaces (or creates) `target` with exactly `bytes`: a temporary file beside it is written in full
// and flushed to disk, renamed over the target, and the folder is flushed. On failure the temporary
// file is removed, the previous target is untouched, and Error<FileIssue>(writeFailed) is thrown.
void writeAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
void writeAtomically(const std::filesystem::path& target, std::string_view text);

// Creates `target` holding exactly `bytes`, refusing to replace anything already there
// (Error<FileIssue>(exists)); the file appears complete or not at all.
void createExclusively(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);
void createExclusively(const std::filesystem::path& target, std::string_view text);

// Reads a whole regular file (symbolic links followed) of at most `maxBytes` bytes.
// Errors: notFound, notRegular, tooLarge (more than maxBytes), readFailed.
Bytes readFile(const std::filesystem::path& path, std::size_t maxBytes);

// Reads an open descriptor to its end, at most `maxBytes` bytes (tooLarge beyond), from its current
// offset. The descriptor stays open.
Bytes readDescriptor(int fd, std::size_t maxBytes);

// What lstat says of a path; a symbolic link is reported as itself, never followed.
struct Attributes {
    bool exists = false;
    bool isRegular = false;
    bool isDirectory = false;
    bool isSymlink = false;
    std::uint64_t size = 0;
    std::chrono::system_clock::time_point modified{};

    bool operator==(const Attributes&) const = default;
};

// An absent path (or one under a non-folder) gives exists == false; other failures throw readFailed.
Attributes attributes(const std::filesystem::path& path);

// The names in a folder, "." and ".." left out, sorted by bytes. Errors: notFound, folderFailed.
std::vector<std::string> listFolder(const std::filesystem::path& folder);

// Removes a file or a symbolic link (never a folder). Returns false when nothing was there.
bool removeFile(const std::filesystem::path& path);

// Creates a folder and its missing parents with mode 0700; an existing folder is fine.
// Throws folderFailed when a component exists but is not a folder or cannot be created.
void createFolders(const std::filesystem::path& folder);

}  // namespace brindlery::platform::files
