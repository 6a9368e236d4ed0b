/*
 * Writes one narrow ZIP layout and reads it back. The writer fills two buffers in step, local
 * records with their data and central directory headers, both built from the same 26-byte block,
 * and finish joins them behind each other and adds the end record. The reader starts from the end
 * record, then walks local records and directory together with one cursor each, noting where each
 * entry's data lies. Its members are set after the whole walk has succeeded, so lookups check
 * nothing again.
 */
#include "archive/stored_zip.hpp"

#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "platform/crypto/digest.hpp"
#include "platform/text/text.hpp"
#include "platform/text/utf8.hpp"

namespace brindlery::archive {

namespace dates = platform::dates;

namespace {

constexpr std::uint32_t localSignature = 0x04034B50;
constexpr std::uint32_t centralSignature = 0x02014B50;
constexpr std::uint32_t endSignature = 0x06054B50;
constexpr std::uint16_t version = 20;
constexpr std::uint16_t utf8Names = 0x0800;
constexpr std::uint32_t folderAttribute = 0x10;
constexpr std::size_t localHeaderBytes = 30;
constexpr std::size_t centralHeaderBytes = 46;
constexpr std::size_t endRecordBytes = 22;
// The fields both headers share, from the version needed to the extra field length: 30 bytes minus
// the 4 of the signature. They start at offset 4 in a local header and at 6 in a central one.
constexpr std::size_t headerBlockBytes = 26;
constexpr std::size_t maxStoredNameBytes = 262;  // "Photos/" + a 255-byte file name

// Low byte first, as ZIP requires: localSignature ends up in the file as 50 4B 03 04.
void put16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(Bytes& out, std::uint32_t value) {
    put16(out, static_cast<std::uint16_t>(value));
    put16(out, static_cast<std::uint16_t>(value >> 16));
}

void putBytes(Bytes& out, std::span<const std::uint8_t> bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

// Geometric growth, so that many small entries do not copy the buffer each time.
void grow(Bytes& buffer, std::size_t needed) {
    // With a capacity of 100 and 120 needed this reserves 200; a large entry gets just what it
    // needs.
    if (needed > buffer.capacity()) buffer.reserve(std::max(needed, buffer.capacity() * 2));
}

std::span<const std::uint8_t> spanOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

DosStamp dosStamp(const dates::DateComponents& local) {
    // The year has seven bits, so 1975 is stored as 1980 while month and day stay. 15 March 2024
    // gives 44 * 512 + 3 * 32 + 15 = 22639.
    const int year = std::clamp(local.year - 1980, 0, 127);
    DosStamp stamp;
    stamp.date = static_cast<std::uint16_t>((year << 9) + local.month * 32 + local.day);
    // Seconds have five bits and are halved, so odd ones round down: 13:45:59 gives 26624 + 1440 +
    // 29 = 28093.
    stamp.time = static_cast<std::uint16_t>(local.hour * 2048 + local.minute * 32 + local.second / 2);
    return stamp;
}

StoredZIP::StoredZIP() : StoredZIP(dates::Date::now(), dates::deviceTimeZone()) {}

StoredZIP::StoredZIP(dates::Date moment, const dates::TimeZone& zone)
    : stamp_(dosStamp(dates::components(moment, zone))) {}

void StoredZIP::append(std::string_view name, std::span<const std::uint8_t> data) {
    if (name.size() > maxNameBytes) throw ExportError(ExportIssue::tooLarge);
    if (entryCount_ >= maxEntries) throw ExportError(ExportIssue::tooLarge);
    // Summed in 64 bits so that it cannot wrap. Once it passes the limit, the 32-bit casts of size
    // and offset below lose nothing. The directory is not counted here; finish checks the full
    // total.
    const std::uint64_t grown = std::uint64_t{localRecords_.size()} + data.size() + name.size() + localHeaderBytes;
    if (grown > maxBytes) throw ExportError(ExportIssue::tooLarge);

    const std::uint32_t crc = platform::crypto::crc32(data);
    const auto dataLength = static_cast<std::uint32_t>(data.size());
    // Taken before anything is appended, so it is where this entry's local header will start.
    const auto offset = static_cast<std::uint32_t>(localRecords_.size());

    Bytes block;
    block.reserve(headerBlockBytes);
    put16(block, version);
    put16(block, utf8Names);
    put16(block, 0);  // stored
    put16(block, stamp_.time);
    put16(block, stamp_.date);
    put32(block, crc);
    // Compressed and uncompressed size, equal because the data is stored as it is.
    put32(block, dataLength);
    put32(block, dataLength);
    put16(block, static_cast<std::uint16_t>(name.size()));
    put16(block, 0);  // no extra field

    // Both buffers grow before either is touched, so a failed allocation leaves the writer whole.
    grow(localRecords_, static_cast<std::size_t>(grown));
    grow(centralDirectory_, centralDirectory_.size() + centralHeaderBytes + name.size());

    put32(centralDirectory_, centralSignature);
    // The version that made the entry. Its high byte is 0, meaning MS-DOS, which is why the folder
    // mark below is a DOS attribute.
    put16(centralDirectory_, version);
    putBytes(centralDirectory_, block);
    put16(centralDirectory_, 0);  // comment length
    put16(centralDirectory_, 0);  // disk number
    put16(centralDirectory_, 0);  // internal attributes
    put32(centralDirectory_, !name.empty() && name.back() == '/' ? folderAttribute : 0);
    put32(centralDirectory_, offset);
    putBytes(centralDirectory_, spanOf(name));

    put32(localRecords_, localSignature);
    putBytes(localRecords_, block);
    putBytes(localRecords_, spanOf(name));
    putBytes(localRecords_, data);

    ++entryCount_;
}

Bytes StoredZIP::finish() {
    // Adds the directory and end record that append left out. A throw here comes before the move,
    // so the writer still holds its entries.
    const std::uint64_t total = std::uint64_t{localRecords_.size()} + centralDirectory_.size() + endRecordBytes;
    if (total > maxBytes) throw ExportError(ExportIssue::tooLarge);
    const auto directoryOffset = static_cast<std::uint32_t>(localRecords_.size());
    const auto directorySize = static_cast<std::uint32_t>(centralDirectory_.size());
    Bytes out = std::move(localRecords_);
    out.reserve(static_cast<std::size_t>(total));
    putBytes(out, centralDirectory_);
    put32(out, endSignature);
    put16(out, 0);  // this disk
    put16(out, 0);  // disk of the central directory
    put16(out, entryCount_);
    put16(out, entryCount_);
    put32(out, directorySize);
    put32(out, directoryOffset);
    put16(out, 0);  // comment length
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    localRecords_.clear();
    centralDirectory_.clear();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // Only called for offsets already proven to lie inside the buffer.
    std::uint32_t integer(std::uint64_t offset, int width) const {
        // Runs from the highest byte down, undoing the low-byte-first order: 50 4B 03 04 reads as
        // 0x04034B50. A width above 4 would push bits out.
        std::uint32_t value = 0;
        for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes_[static_cast<std::size_t>(offset) + i];
        return value;
    }
    std::uint32_t u16(std::uint64_t offset) const { return integer(offset, 2); }
    std::uint32_t u32(std::uint64_t offset) const { return integer(offset, 4); }
    std::span<const std::uint8_t> slice(std::uint64_t offset, std::uint64_t length) const {
        return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    }

private:
    // A view without ownership: the buffer must outlive the reader.
    std::span<const std::uint8_t> bytes_;
};

[[noreturn]] void refuse() { throw ArchiveError(ArchiveIssue::format); }

void require(bool condition) {
    if (!condition) refuse();
}

bool isASCII(std::string_view text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would pass
    // as ASCII.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Plain lower-casing, locale-independent; names are nearly always ASCII, which skips ICU.
std::string lowerName(std::string_view name) {
    if (!isASCII(name)) return platform::text::lowercased(name);
    std::string out(name);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

bool StoredEntries::validName(std::string_view name) {
    if (name.empty() || name.size() > 255) return false;
    if (name.front() == '.') return false;
    if (!platform::text::isValidUTF8(name)) return false;
    if (name.find_first_of("/\\:%") != std::string_view::npos) return false;
    if (platform::text::containsControl(name)) return false;
    // The last dot counts: "coat.old.JPG" is judged by "jpg", and "coat." has an empty extension
    // and is refused.
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    const std::string extension = lowerName(name.substr(dot + 1));
    return extension == "png" || extension == "jpg" || extension == "jpeg" || extension == "heic" ||
           extension == "heif";
}

StoredEntries::StoredEntries(Bytes bytes) : StoredEntries(std::make_shared<const Bytes>(std::move(bytes))) {}

StoredEntries::StoredEntries(std::shared_ptr<const Bytes> shared) {
    if (!shared) throw ArchiveError(ArchiveIssue::format);
    const Bytes& bytes = *shared;
    const std::uint64_t u = bytes.size();
    if (u > maxArchiveBytes) throw ArchiveError(ArchiveIssue::limit);
    // Also keeps the subtraction below from wrapping.
    require(u >= endRecordBytes);
    const Reader in(bytes);

    const std::uint64_t E = u - endRecordBytes;
    // With no archive comment allowed, the end record must be the last 22 bytes, so no backward
    // search is needed.
    require(in.u32(E) == endSignature);
    // Both 16-bit disk numbers, read as one value.
    require(in.u32(E + 4) == 0);
    const std::uint32_t N = in.u16(E + 10);
    require(N >= fixedEntryNames.size() && N <= maxArchiveEntries && in.u16(E + 8) == N);
    const std::uint64_t C0 = in.u32(E + 16);
    // The directory must reach exactly to the end record, which also proves C0 <= E. The four
    // fixed entries alone need 4 * 46 + 47 = 231 directory bytes, so in a 1000-byte archive E is
    // 978 and C0 is 747.
    require(C0 + in.u32(E + 12) == E);
    require(in.u16(E + 20) == 0);

    Ranges ranges;
    // Holds lower-cased names, so "A.jpg" and "a.jpg" count as duplicates; they would collide in a
    // folder that ignores case.
    std::unordered_set<std::string> seen;
    seen.reserve(N);
    std::uint64_t L = 0;
    std::uint64_t C = C0;
    for (std::uint32_t i = 0; i < N; ++i) {
        // Both fixed-size headers must fit before their fields are read: local records end at C0,
        // the directory at E.
        require(L + localHeaderBytes <= C0 && C + centralHeaderBytes <= E);
        require(in.u32(L) == localSignature && in.u32(C) == centralSignature && in.u16(C + 4) == version);
        require(in.u16(L + 4) == version && in.u16(L + 6) == utf8Names && in.u16(L + 8) == 0 &&
                in.u16(L + 28) == 0);
        const std::uint32_t attributes = i == 3 ? folderAttribute : 0;
        // The first read covers comment length and disk number together. The stored offset must
        // equal the walk's own position, which rules out gaps, overlaps and reordered entries.
        require(in.u32(C + 32) == 0 && in.u16(C + 36) == 0 && in.u32(C + 38) == attributes &&
                in.u32(C + 42) == L);
        // Makes sizes, CRC and name length agree, so what is checked below on the local header
        // holds for the central one too.
        require(std::memcmp(&bytes[L + 4], &bytes[C + 6], headerBlockBytes) == 0);

        const std::uint64_t n = in.u16(L + 26);
        require(n >= 1 && n <= maxStoredNameBytes);
        const std::uint64_t size = in.u32(L + 18);
        require(size == in.u32(L + 22));
        const std::uint64_t dataBegin = L + localHeaderBytes + n;
        const std::uint64_t D = dataBegin + size;
        // Must come before the slices, which do not check bounds. The 64-bit sums cannot wrap, as
        // each term comes from a field of at most 32 bits or a small constant.
        require(D <= C0 && C + centralHeaderBytes + n <= E);
        const auto localName = in.slice(L + localHeaderBytes, n);
        const auto centralName = in.slice(C + centralHeaderBytes, n);
        // The name lies outside the compared block; its length is already known to match.
        require(std::equal(localName.begin(), localName.end(), centralName.begin()));

        const std::string_view name(reinterpret_cast<const char*>(localName.data()), localName.size());
        require(platform::text::isValidUTF8(name));
        require(seen.insert(lowerName(name)).second);

        if (i >= fixedEntryNames.size()) {
            // What follows the prefix may not contain "/", so photos lie directly in the folder,
            // and an empty photo is refused.
            require(name.starts_with(photosEntryPrefix) && validName(name.substr(photosEntryPrefix.size())) &&
                    size != 0);
            if (size > maxPhotoEntryBytes) throw ArchiveError(ArchiveIssue::limit);
        } else {
            require(name == fixedEntryNames[i] && (i == 3 ? size == 0 : size > 0));
            if (size > maxFixedEntryBytes) throw ArchiveError(ArchiveIssue::limit);
        }

        // Done after the size caps, so an oversized entry is refused before its data is read.
        require(platform::crypto::crc32(in.slice(dataBegin, size)) == in.u32(L + 14));

        ranges.emplace(std::string(name), ByteRange{static_cast<std::size_t>(dataBegin), static_cast<std::size_t>(D)});
        // The next local header must begin right where this data ends.
        C += centralHeaderBytes + n;
        L = D;
    }
    // Leftover bytes between the last data and the directory, or directory bytes beyond the N
    // headers, are refused.
    require(L == C0 && C == E);

    bytes_ = std::move(shared);
    ranges_ = std::move(ranges);
}

std::optional<std::span<const std::uint8_t>> StoredEntries::data(std::string_view name) const {
    const auto found = ranges_.find(name);
    if (found == ranges_.end()) return std::nullopt;
    // The view is valid while some copy of this value, or another owner, keeps the buffer.
    // "Photos/" gives an empty span, not nullopt.
    return std::span<const std::uint8_t>(*bytes_).subspan(found->second.begin, found->second.size());
}

}  // namespace brindlery::archive
