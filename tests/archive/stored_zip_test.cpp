/*
 * Checks the ZIP writer byte by byte and the strict reader that accepts only archives laid out the
 * same way. StoredZIP collects entries through append() and returns the archive from finish();
 * StoredEntries takes those bytes, validates them on construction and then serves entry data by
 * name. Refusals are tested by patching bytes of a valid archive or by writing entries the reader
 * must not accept, with the expected issue showing which check comes first.
 */
#include "archive/stored_zip.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "archive_fixture.hpp"
#include "platform/crypto/digest.hpp"

namespace brindlery::archive {
namespace {

using testing::spanOf;
namespace dates = platform::dates;

// Reads a little-endian number by starting at its highest byte: 50 4B 05 06 with width 4 gives
// 0x06054B50. The width may be at most 4, and at + width must lie within the buffer.
std::uint32_t le(const Bytes& b, std::size_t at, int width) {
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

// Uses UTC for both the conversion and the writer, so the given fields reach the DOS stamp
// unshifted. The date must exist, because the optional is dereferenced unchecked.
StoredZIP writerAt(int year, int month, int day, int hour, int minute, int second) {
    const auto zone = dates::TimeZone::utc();
    const auto moment = dates::makeDate({year, month, day, hour, minute, second, 0}, zone);
    return StoredZIP(*moment, zone);
}

// The four fixed entries with small contents, then the given photo entries.
Bytes archiveWith(const std::vector<std::pair<std::string, Bytes>>& photos = {}) {
    StoredZIP zip = writerAt(2025, 3, 14, 9, 26, 53);
    zip.append("brindlery.json", spanOf("{}"));
    zip.append("garments.json", spanOf("[]"));
    zip.append("catalogue.csv", spanOf("x"));
    zip.append("Photos/", {});
    // Names are written as given, so callers supply the "Photos/" prefix themselves and can also
    // pass names the reader must refuse.
    for (const auto& [name, data] : photos) zip.append(name, data);
    return zip.finish();
}

TEST(StoredZIPTest, FourFixedEntriesHaveTheExactLayout) {
    const Bytes zip = archiveWith();
    // A local entry is a 30-byte header, the name and the data: 46 + 45 + 44 + 37 = 172 bytes. A
    // central record is 46 bytes plus the name, 231 in total, and the end record adds 22, which
    // makes 425.
    const std::size_t local = (30 + 14 + 2) + (30 + 13 + 2) + (30 + 13 + 1) + (30 + 7);
    const std::size_t central = 46 * 4 + 14 + 13 + 13 + 7;
    ASSERT_EQ(zip.size(), local + central + 22);

    // Without a comment the end record is exactly the last 22 bytes. It holds the entry count
    // twice, then the size and the offset of the central directory.
    const std::size_t E = zip.size() - 22;
    EXPECT_EQ(le(zip, E, 4), 0x06054B50u);
    EXPECT_EQ(le(zip, E + 8, 2), 4u);
    EXPECT_EQ(le(zip, E + 10, 2), 4u);
    EXPECT_EQ(le(zip, E + 12, 4), central);
    EXPECT_EQ(le(zip, E + 16, 4), local);

    // The first local header, field by field.
    const std::uint16_t time = 9 * 2048 + 26 * 32 + 26;
    // DOS dates count years from 1980 in the top seven bits: 45 * 512 + 96 + 14 = 23,150. DOS
    // times count two-second steps, so second 53 becomes 26.
    const std::uint16_t date = ((2025 - 1980) << 9) + 3 * 32 + 14;
    EXPECT_EQ(le(zip, 0, 4), 0x04034B50u);
    EXPECT_EQ(le(zip, 4, 2), 20u);
    // Bit 11 marks names as UTF-8. The method that follows is 0, stored, which is why both sizes
    // below equal the two bytes of data.
    EXPECT_EQ(le(zip, 6, 2), 0x0800u);
    EXPECT_EQ(le(zip, 8, 2), 0u);
    EXPECT_EQ(le(zip, 10, 2), time);
    EXPECT_EQ(le(zip, 12, 2), date);
    EXPECT_EQ(le(zip, 14, 4), platform::crypto::crc32(spanOf("{}")));
    EXPECT_EQ(le(zip, 18, 4), 2u);
    EXPECT_EQ(le(zip, 22, 4), 2u);
    EXPECT_EQ(le(zip, 26, 2), 14u);
    EXPECT_EQ(le(zip, 28, 2), 0u);

    // Central records: only the folder entry carries the folder attribute, with CRC 0 and no data.
    std::size_t C = local;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(le(zip, C, 4), 0x02014B50u);
        EXPECT_EQ(le(zip, C + 4, 2), 20u);
        // The 26 bytes from the version needed to the extra-field length appear in both headers,
        // at offset 6 in the central record and 4 in the local one. The local header is found
        // through the offset stored at C + 42.
        EXPECT_EQ(0, std::memcmp(&zip[C + 6], &zip[le(zip, C + 42, 4) + 4], 26)) << i;
        EXPECT_EQ(le(zip, C + 38, 4), i == 3 ? 0x10u : 0u) << i;
        if (i == 3) {
            EXPECT_EQ(le(zip, C + 16, 4), 0u);
            EXPECT_EQ(le(zip, C + 20, 4), 0u);
        }
        // Neither extra field nor comment is written, so the name length alone leads to the next
        // record. After the last one, C must land on the end record.
        C += 46 + le(zip, C + 28, 2);
    }
    EXPECT_EQ(C, E);
}

// Years outside 1980 to 2107 are clamped while the month, day and time are kept: 1975 is stored as
// 0 and 2200 as 127. Seconds are halved and rounded down, so 59 becomes 29 and 1 becomes 0.
TEST(StoredZIPTest, DosStampClampsTheYearAndHalvesTheSeconds) {
    struct Case {
        int year, month, day, hour, minute, second;
        std::uint16_t date, time;
    } cases[] = {
        {1975, 12, 31, 0, 0, 0, 12 * 32 + 31, 0},
        {2025, 6, 1, 14, 7, 59, (45 << 9) + 6 * 32 + 1, 14 * 2048 + 7 * 32 + 29},
        {2107, 1, 1, 23, 59, 58, (127 << 9) + 32 + 1, 23 * 2048 + 59 * 32 + 29},
        {2200, 2, 3, 0, 0, 1, (127 << 9) + 2 * 32 + 3, 0},
    };
    for (const auto& c : cases) {
        const StoredZIP zip = writerAt(c.year, c.month, c.day, c.hour, c.minute, c.second);
        EXPECT_EQ(zip.dosDate(), c.date) << c.year;
        EXPECT_EQ(zip.dosTime(), c.time) << c.year;
    }
}

TEST(StoredZIPTest, HoldsAtMost65534Entries) {
    StoredZIP zip = writerAt(2025, 1, 1, 0, 0, 0);
    // Fills the writer to its limit. The next value of the 16-bit count, 65,535, is the one ZIP64
    // uses as a marker.
    for (std::uint32_t i = 0; i < StoredZIP::maxEntries; ++i) zip.append("e" + std::to_string(i), {});
    EXPECT_EQ(zip.entryCount(), 65534);
    try {
        zip.append("one-too-many", {});
        FAIL();
    } catch (const ExportError& error) {
        EXPECT_EQ(error.code(), ExportIssue::tooLarge);
        EXPECT_STREQ(error.what(), "Le dressing dépasse la capacité du format ZIP classique.");
    }
    // The refused entry left the writer as it was.
    const Bytes bytes = zip.finish();
    // The total count is read at offset 10 of the end record; a header left over from the refused
    // entry would show up here.
    EXPECT_EQ(le(bytes, bytes.size() - 22 + 10, 2), 65534u);
}

// The name length is a 16-bit field, so 65,535 is the longest that fits. The count of 1 shows that
// the refused name added nothing.
TEST(StoredZIPTest, RefusesANameOver65535Bytes) {
    StoredZIP zip;
    EXPECT_THROW(zip.append(std::string(65'536, 'a'), {}), ExportError);
    zip.append(std::string(65'535, 'a'), {});
    EXPECT_EQ(zip.entryCount(), 1);
}

TEST(StoredEntriesTest, ReadsBackWhatTheWriterWrote) {
    const Bytes photo = testing::png();
    const Bytes zip = archiveWith({{"Photos/a.PNG", photo}});
    const StoredEntries entries{zip};
    ASSERT_EQ(entries.ranges().size(), 5u);
    const auto data = entries.data("Photos/a.PNG");
    ASSERT_TRUE(data);
    EXPECT_TRUE(std::equal(data->begin(), data->end(), photo.begin(), photo.end()));
    EXPECT_EQ(entries.ranges().at("Photos/").size(), 0u);
    EXPECT_FALSE(entries.data("Photos/a.png"));  // names are exact
}

// Returns the code of a refusal. If the bytes are accepted, the test is marked as failed and
// `content` is returned, a value that no case below expects.
ArchiveIssue issueOf(Bytes bytes) {
    try {
        StoredEntries entries{std::move(bytes)};
    } catch (const ArchiveError& error) {
        return error.code();
    }
    ADD_FAILURE() << "accepted";
    return ArchiveIssue::content;
}

// Adds no entries of its own, so a case decides which fixed entries appear, in what order and with
// what data.
Bytes fixedThen(const std::vector<std::pair<std::string, Bytes>>& entries) {
    StoredZIP zip;
    for (const auto& [name, data] : entries) zip.append(name, data);
    return zip.finish();
}

TEST(StoredEntriesTest, RefusesEverythingOurWriterWouldNotWrite) {
    const Bytes one = testing::png();
    const Bytes json = bytesOf("{}");
    const auto valid = [&] { return archiveWith({{"Photos/a.png", one}}); };
    // Each call to valid() gives an archive of the same length, so this offset of the end record
    // fits every fresh copy.
    const std::size_t E = valid().size() - 22;

    // `make` builds its bytes only when the loop reaches the case, so the buffers of several
    // hundred megabytes are not held for the whole table.
    struct Case {
        const char* what;
        std::function<Bytes()> make;
        ArchiveIssue issue;
    };
    const std::vector<Case> cases{
        {"21 bytes", [] { return Bytes(21, 0); }, ArchiveIssue::format},
        {"a byte after the end record", [&] { auto b = valid(); b.push_back(0); return b; }, ArchiveIssue::format},
        {"a comment", [&] { auto b = valid(); b[E + 20] = 3; b.insert(b.end(), {'a', 'b', 'c'}); return b; },
         ArchiveIssue::format},
        {"a flipped data byte", [&] { auto b = valid(); b[30 + 14] ^= 1; return b; }, ArchiveIssue::format},
        {"a local field differing from its central copy", [&] { auto b = valid(); b[10] ^= 1; return b; },
         ArchiveIssue::format},
        {"a truncated archive", [&] { auto b = valid(); b.erase(b.begin() + 100); return b; }, ArchiveIssue::format},
        {"a fixed entry missing",
         [&] { return fixedThen({{"brindlery.json", json}, {"garments.json", json}, {"Photos/", {}}, {"Photos/a.png", one}}); },
         ArchiveIssue::format},
        {"fixed entries out of order",
         [&] {
             return fixedThen({{"brindlery.json", json}, {"catalogue.csv", json}, {"garments.json", json}, {"Photos/", {}}});
         },
         ArchiveIssue::format},
        {"a fixed entry twice",
         [&] {
             return fixedThen({{"brindlery.json", json}, {"garments.json", json}, {"catalogue.csv", json},
                 {"Photos/", {}}, {"brindlery.json", json}});
         },
         ArchiveIssue::format},
        {"a folder entry with data", [&] {
             return fixedThen({{"brindlery.json", json}, {"garments.json", json}, {"catalogue.csv", json}, {"Photos/", json}});
         }, ArchiveIssue::format},
        {"an empty fixed entry", [&] {
             return fixedThen({{"brindlery.json", {}}, {"garments.json", json}, {"catalogue.csv", json}, {"Photos/", {}}});
         }, ArchiveIssue::format},
        {"an empty photo", [&] { return archiveWith({{"Photos/a.png", {}}}); }, ArchiveIssue::format},
        {"lower-case photo prefix", [&] { return archiveWith({{"photos/a.png", one}}); }, ArchiveIssue::format},
        {"photo in a subfolder", [&] { return archiveWith({{"Photos/x/a.png", one}}); }, ArchiveIssue::format},
        {"photo leaving its folder", [&] { return archiveWith({{"Photos/../x.png", one}}); }, ArchiveIssue::format},
        {"gif extension", [&] { return archiveWith({{"Photos/a.gif", one}}); }, ArchiveIssue::format},
        {"backslash", [&] { return archiveWith({{"Photos/a\\b.png", one}}); }, ArchiveIssue::format},
        {"colon", [&] { return archiveWith({{"Photos/a:b.png", one}}); }, ArchiveIssue::format},
        {"percent", [&] { return archiveWith({{"Photos/a%2e.png", one}}); }, ArchiveIssue::format},
        {"control character", [&] { return archiveWith({{"Photos/a\x01.png", one}}); }, ArchiveIssue::format},
        {"leading dot", [&] { return archiveWith({{"Photos/.a.png", one}}); }, ArchiveIssue::format},
        {"invalid UTF-8 name", [&] { return archiveWith({{"Photos/a\xC3.png", one}}); }, ArchiveIssue::format},
        {"names differing only in case",
         [&] { return archiveWith({{"Photos/a.png", one}, {"Photos/A.png", one}}); }, ArchiveIssue::format},
        {"6,005 entries",
         [&] {
             std::vector<std::pair<std::string, Bytes>> photos;
             // 6,001 photos and the four fixed entries make 6,005. Each photo has one byte,
             // because an empty one would be refused for that reason instead.
             for (int i = 0; i < 6001; ++i) photos.emplace_back("Photos/p" + std::to_string(i) + ".png", Bytes{1});
             return archiveWith(photos);
         },
         ArchiveIssue::format},
        {"over 300,000,000 bytes", [] { return Bytes(300'000'001, 0); }, ArchiveIssue::limit},
        {"a fixed entry over its cap, with a wrong CRC as well",
         [&] {
             auto b = fixedThen({{"brindlery.json", Bytes(20'000'001, '{')}, {"garments.json", json},
                 {"catalogue.csv", json}, {"Photos/", {}}});
             // Changes the CRC in the local header and, on the next line, in its central copy, so
             // the two still agree. The limit issue then shows that the cap is applied before the
             // CRC is verified.
             b[14] ^= 1;
             b[le(b, b.size() - 22 + 16, 4) + 16] ^= 1;  // same CRC change in the central copy
             return b;
         },
         ArchiveIssue::limit},
        {"a photo over its cap", [&] { return archiveWith({{"Photos/a.png", Bytes(35'000'001, 1)}}); }, ArchiveIssue::limit},
        {"an oversized photo with a refused name", [&] { return archiveWith({{"Photos/a.gif", Bytes(35'000'001, 1)}}); },
         ArchiveIssue::format},
    };
    for (const auto& c : cases) EXPECT_EQ(issueOf(c.make()), c.issue) << c.what;
}

// Marks the cap as inclusive; the table above refuses a photo one byte larger.
TEST(StoredEntriesTest, APhotoOfExactly35000000BytesPasses) {
    EXPECT_NO_THROW(StoredEntries{archiveWith({{"Photos/big.jpeg", Bytes(35'000'000, 7)}})});
}

// The extension is matched in either case and the whole name may take 255 bytes: 251 letters plus
// ".png" pass, 252 do not. A no-break space is allowed but a zero-width space is not. The last
// name is built with an explicit length of 7, since the literal would otherwise end at its null
// character.
TEST(StoredEntriesTest, ValidNameRule) {
    const std::pair<std::string, bool> cases[] = {
        {"a.png", true}, {"A.PNG", true}, {"x.jpg", true}, {"x.JPEG", true}, {"x.heic", true}, {"x.heif", true},
        {"photo été.png", true}, {std::string(251, 'a') + ".png", true}, {std::string(252, 'a') + ".png", false},
        {"", false}, {"png", false}, {".png", false}, {"..", false}, {"a.gif", false}, {"a.png.txt", false},
        {"a/b.png", false}, {"a\\b.png", false}, {"a:b.png", false}, {"a%b.png", false}, {"a\tb.png", false},
        {"a\u00A0b.png", true}, {"a\u200Bb.png", false}, {std::string("a\0b.png", 7), false},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(StoredEntries::validName(name), valid) << name;
}

}  // namespace
}  // namespace brindlery::archive
