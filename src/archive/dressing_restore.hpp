#pragma once
// A backup that has passed every check of the import and is ready to be installed.
//
// The checks are strict: the archive has exactly our export's layout, its two JSON entries decode
// and agree, its catalogue is byte for byte the one its garments produce, every record is well
// formed, and every photo the garments name is there once and is a single readable image. Nothing
// is sent anywhere; the import only reads one local file.
//
// The value never changes once made and may be passed between threads; copies share the archive.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_issue.hpp"
#include "archive/stored_zip.hpp"
#include "model/library.hpp"
#include "platform/base/bytes.hpp"

namespace brindlery::archive {

// What the import takes beyond the archive's own layout.
inline constexpr std::size_t maxRestorePieces = 3'000;
inline constexpr std::size_t maxRestoreOutfits = 30'000;
inline constexpr std::uint32_t maxPhotoSide = 16'000;
inline constexpr std::uint64_t maxPhotoPixels = 64'000'000;

class DressingRestore {
public:
    // Reads and checks a file the user picked: a regular file (not a symbolic link) of 1 to
    // maxArchiveBytes bytes that keeps its size while it is read. Throws ArchiveError, or the file
    // layer's error when the file cannot be examined, opened or read.
    static DressingRestore read(const std::filesystem::path& file);

    // Checks archive bytes. Throws ArchiveError: the reader's `format` or `limit`, then `content`
    // or `photo` for the first rule the backup breaks.
    explicit DressingRestore(Bytes bytes);
    explicit DressingRestore(std::shared_ptr<const Bytes> bytes);

    // The library of the backup's "brindlery.json".
    const model::LibraryData& library() const noexcept { return library_; }
    // The distinct photo file names the backup's pieces refer to, in ascending byte order.
    const std::vector<std::string>& photos() const noexcept { return photos_; }
    const StoredEntries& zip() const noexcept { return zip_; }

    // The French text of the import's confirmation: what the backup holds.
    std::string summary() const;

    // The library to install over `current`: the backup's, with the settings `current` already has
    // merged in. Throws ArchiveError(occupied) when `current` is not empty for a restore, and
    // (conflict) when a setting differs. Changes nothing.
    model::LibraryData restoring(const model::LibraryData& current) const;

    // Writes the backup's photos into "Photos" of `folder`, never replacing a file: a photo already
    // there with the same bytes is left as it is, one with other bytes refuses the whole install
    // (conflict) before anything is written. Each new file appears complete or not at all. If a
    // write fails or the running task is cancelled, the files this call wrote are removed again
    // before the error goes on. Returns the names it wrote.
    std::vector<std::string> installPhotos(const std::filesystem::path& folder) const;

    // Removes the photos an install wrote, when the restore cannot be completed after all.
    static void removeInstalledPhotos(const std::filesystem::path& folder, const std::vector<std::string>& names);

    friend bool operator==(const DressingRestore&, const DressingRestore&) = default;

private:
    StoredEntries zip_;
    model::LibraryData library_;
    std::vector<std::string> photos_;
};

}  // namespace brindlery::archive
