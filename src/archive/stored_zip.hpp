#pragma once
// The backup's container: a classic ZIP file whose entries are all stored uncompressed, with no
// ZIP64 record, no data descriptor, no extra field and no comment.
//
// `StoredZIP` writes exactly that layout in memory. `StoredEntries` reads it back and accepts
// nothing else: the four fixed entries in their order, then photos under "Photos/", every header
// field at the value our writer puts there, every CRC right and every size within its cap. An
// import therefore only ever reads archives made by our own export.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archive/archive_issue.hpp"
#include "platform/base/bytes.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/date.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::archive {

// The entries every backup starts with, at indexes 0 to 3 and in this order.
inline constexpr std::array<std::string_view, 4> fixedEntryNames{
    "brindlery.json", "garments.json", "catalogue.csv", "Photos/"};
inline constexpr std::string_view libraryEntryName = fixedEntryNames[0];
inline constexpr std::string_view garmentsEntryName = fixedEntryNames[1];
inline constexpr std::string_view catalogueEntryName = fixedEntryNames[2];
// The folder entry, and the prefix of every photo entry after it.
inline constexpr std::string_view photosEntryPrefix = fixedEntryNames[3];

// What the reader takes. More entries than this is a layout fault (`format`), not a size one.
inline constexpr std::uint64_t maxArchiveBytes = 300'000'000;
inline constexpr std::uint32_t maxArchiveEntries = 6'004;
inline constexpr std::uint32_t maxFixedEntryBytes = 20'000'000;
inline constexpr std::uint32_t maxPhotoEntryBytes = 35'000'000;

// The MS-DOS stamp of every entry of one archive.
struct DosStamp {
    std::uint16_t date = 0;  // (year − 1980, clamped to 0…127) << 9 + month × 32 + day
    std::uint16_t time = 0;  // hour × 2048 + minute × 32 + second ÷ 2

    bool operator==(const DosStamp&) const = default;
};
DosStamp dosStamp(const platform::dates::DateComponents& local);

class StoredZIP {
public:
    // The classic format's own ceilings: entry count, name bytes, and offsets of 32 bits (the
    // all-ones values are left free, as readers take them for ZIP64 markers).
    static constexpr std::uint32_t maxEntries = 65'534;
    static constexpr std::size_t maxNameBytes = 65'535;
    static constexpr std::uint64_t maxBytes = 4'294'967'294;

    // Every entry is stamped with this moment in the device's current time zone.
    StoredZIP();
    StoredZIP(platform::dates::Date moment, const platform::dates::TimeZone& zone);

    // Adds one entry (a name ending in "/" is marked as a folder), or throws
    // ExportError(tooLarge) and leaves the writer as it was.
    void append(std::string_view name, std::span<const std::uint8_t> data);

    // The whole archive; throws ExportError(tooLarge) past the format's size. Call it once, after
    // the last append: the writer is spent afterwards.
    Bytes finish();

    // Room for this many bytes of entries, so that appending large photos does not copy the buffer
    // over and over.
    void reserve(std::size_t bytes) { localRecords_.reserve(bytes); }

    std::uint16_t entryCount() const noexcept { return entryCount_; }
    std::uint16_t dosDate() const noexcept { return stamp_.date; }
    std::uint16_t dosTime() const noexcept { return stamp_.time; }

private:
    Bytes localRecords_;
    Bytes centralDirectory_;
    std::uint16_t entryCount_ = 0;
    DosStamp stamp_;
};

// Where one entry's data lies in the archive: [begin, end).
struct ByteRange {
    std::size_t begin = 0;
    std::size_t end = 0;

    std::size_t size() const noexcept { return end - begin; }
    bool operator==(const ByteRange&) const = default;
};

class StoredEntries {
public:
    using Ranges = std::map<std::string, ByteRange, std::less<>>;

    // Checks the whole archive. Throws ArchiveError: `limit` for an archive over maxArchiveBytes or
    // an entry over its cap, `format` for every other deviation; the first failure wins, in the
    // order the archive is walked.
    explicit StoredEntries(Bytes bytes);
    // The same over a buffer shared with the caller, which must not change it afterwards.
    explicit StoredEntries(std::shared_ptr<const Bytes> bytes);

    // The archive as read, shared by every copy of this value (it may be hundreds of megabytes).
    std::span<const std::uint8_t> bytes() const noexcept { return *bytes_; }
    // Each entry's data, by its name exactly as stored.
    const Ranges& ranges() const noexcept { return ranges_; }
    // The data of one entry, or nothing when the archive has no entry by that exact name.
    std::optional<std::span<const std::uint8_t>> data(std::string_view name) const;

    // Whether a photo file name (without "Photos/") may come out of a backup: 1 to 255 bytes of
    // UTF-8, no leading ".", no control character, none of "/", "\", ":" and "%", and an extension
    // png, jpg, jpeg, heic or heif in any case.
    static bool validName(std::string_view name);

    friend bool operator==(const StoredEntries& a, const StoredEntries& b) {
        return a.ranges_ == b.ranges_ && (a.bytes_ == b.bytes_ || *a.bytes_ == *b.bytes_);
    }

private:
    std::shared_ptr<const Bytes> bytes_;
    Ranges ranges_;
};

}  // namespace brindlery::archive
