/*
 * Checks how a backup archive is opened, summarised, merged into an empty library and unpacked as
 * photos. Tests start from a small library, turn it into a RawBackup whose parts can be edited,
 * zip it and hand the bytes to DressingRestore, whose constructor validates them and throws
 * ArchiveError with a code on refusal. Helpers turn that exception into an optional issue, so a
 * table can list accepted and refused inputs side by side. Merging and photo installation then run
 * on a restore object that has already passed validation.
 */
#include "archive/dressing_restore.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "archive/archive_issue.hpp"
#include "archive_fixture.hpp"

namespace brindlery::archive {
namespace {

using model::Garment;
using model::LibraryData;
using model::SavedFit;
using namespace testing;

// Sets the identifier and the pieces and leaves the other fields at their defaults; a test that
// needs a day or a forecast sets it on the stored outfit afterwards.
SavedFit fit(std::string id, std::vector<std::string> pieces) {
    SavedFit f;
    f.id = std::move(id);
    f.pieces = std::move(pieces);
    return f;
}

// An empty result means the constructor accepted the bytes. Only ArchiveError is caught, so an
// exception of another type escapes and fails the test instead of passing for a refusal.
std::optional<ArchiveIssue> issueOf(const Bytes& bytes) {
    try {
        DressingRestore restore{bytes};
        return std::nullopt;
    } catch (const ArchiveError& error) {
        return error.code();
    }
}

// Goes through ArchiveContents::build and photo files on disk instead of RawBackup::zip(), so the
// exporter and the reader are checked against each other. The expected names are in sorted order:
// garment 0 contributes a-orig.png and g0.png, garment 1 only b.png, which replaced its former
// name.
TEST(DressingRestoreTest, AcceptsWhatTheExportWrote) {
    ScratchFolder folder;
    LibraryData library = libraryWithPhotos(2);
    library.garments[1].photo = "b.png";
    library.garments[0].originalPhoto = "a-orig.png";
    const RawBackup raw = rawBackupOf(library);
    // The photos must be on disk before build() runs, since it finds them through locateIn().
    storePhotos(folder.path(), raw);
    const DressingRestore restore{ArchiveContents::build(library, locateIn(folder.path()))};
    EXPECT_EQ(restore.library(), library);
    EXPECT_EQ(restore.photos(), (std::vector<std::string>{"a-orig.png", "b.png", "g0.png"}));
}

// Each case edits a valid one-garment backup before zip() packs it. The archive around the altered
// data therefore stays well formed, and a refusal is reported as content rather than format.
TEST(DressingRestoreTest, ContentRules) {
    struct Case {
        const char* what;
        std::function<void(RawBackup&)> change;
        std::optional<ArchiveIssue> issue;
    };
    // Turns an edit of the library into an edit of the raw backup. The edit is captured by value
    // because the returned lambda outlives this call.
    const auto lib = [](const std::function<void(LibraryData&)>& edit) {
        return [edit](RawBackup& raw) { edit(raw.library); };
    };
    const std::vector<Case> cases{
        {"garments.json differs", [](RawBackup& raw) {
             // Gives garments.json a list of its own and renames one garment in it, so it
             // disagrees with the library on a name alone.
             raw.garments = raw.library.garments;
             raw.garments->back().name = "Autre";
         }, ArchiveIssue::content},
        {"garments.json empty", [](RawBackup& raw) { raw.garments.emplace(); },
         ArchiveIssue::content},
        {"identifier used twice across garments and trash", lib([](LibraryData& l) {
             // "a" is also the identifier of the live garment that the loop below puts in the
             // library.
             model::DiscardedGarment d;
             d.piece = garment("a");
             l.trash = std::vector{d};
         }), ArchiveIssue::content},
        {"routine of six days", lib([](LibraryData& l) { l.routine.pop_back(); }), ArchiveIssue::content},
        {"no piece at all", lib([](LibraryData& l) { l.garments.clear(); }), ArchiveIssue::content},
        {"3,001 pieces", lib([](LibraryData& l) {
             // One garment is already there, so 1 + 3,000 makes 3,001. The identifiers x0 to x2999
             // are distinct, which leaves the count as the only thing wrong.
             for (int i = 0; i < 3000; ++i) l.garments.push_back(garment("x" + std::to_string(i)));
         }), ArchiveIssue::content},
        {"only piece in the trash", lib([](LibraryData& l) {
             // A trashed garment counts as a piece, so this backup passes with an empty garment
             // list, unlike the "no piece at all" case.
             model::DiscardedGarment d;
             d.piece = l.garments.front();
             l.garments.clear();
             l.trash = std::vector{d};
             l.journal.push_back(fit("f", {"a"}));  // a journal outfit may name a trashed piece
         }), std::nullopt},
        {"catalogue one byte off", [](RawBackup& raw) {
             // Starts from the text csv() produces and replaces its last byte, so the length stays
             // right and only a byte-for-byte comparison can notice.
             raw.catalogue = ArchiveContents::csv(raw.library.garments, false);
             raw.catalogue->back() = ' ';
         }, ArchiveIssue::content},
        {"catalogue in the older wording", [](RawBackup& raw) {
             // The profile has to be set before csv() runs, so that the catalogue and the library
             // describe the same garment.
             raw.library.garments.front().profile = model::WardrobeProfile{};
             raw.catalogue = ArchiveContents::csv(raw.library.garments, true);
         }, std::nullopt},
        {"identifier with a slash", lib([](LibraryData& l) { l.garments.front().id = "a/b"; }), ArchiveIssue::content},
        {"identifier of 256 bytes", lib([](LibraryData& l) { l.garments.front().id = std::string(256, 'a'); }),
         ArchiveIssue::content},
        {"blank name", lib([](LibraryData& l) { l.garments.front().name = " \n"; }), ArchiveIssue::content},
        {"warmth 5", lib([](LibraryData& l) { l.garments.front().warmth = 5; }), ArchiveIssue::content},
        {"formality -1", lib([](LibraryData& l) { l.garments.front().formality = -1; }), ArchiveIssue::content},
        {"two outfits with one identifier", lib([](LibraryData& l) {
             // The journal and the saved outfits share one set of identifiers: "f" occurs once in
             // each list, yet the pair is refused.
             l.journal.push_back(fit("f", {"a"}));
             l.saved.push_back(fit("f", {"a"}));
         }), ArchiveIssue::content},
        {"outfit naming a piece twice", lib([](LibraryData& l) { l.journal.push_back(fit("f", {"a", "a"})); }),
         ArchiveIssue::content},
        {"outfit naming an unknown piece", lib([](LibraryData& l) { l.saved.push_back(fit("f", {"zz"})); }),
         ArchiveIssue::content},
        {"outfit without pieces", lib([](LibraryData& l) { l.journal.push_back(fit("f", {})); }), ArchiveIssue::content},
        {"outfit a thousand years away", lib([](LibraryData& l) {
             l.journal.push_back(fit("f", {"a"}));
             // 32,000,000,000 seconds are about 1,014 years, which puts the day in 2984.
             l.journal.back().day = platform::dates::Date::fromUnix(32'000'000'000.0);
         }), ArchiveIssue::content},
        {"manual low of -151", lib([](LibraryData& l) { l.manual["2025-01-01"].low = -151; }), ArchiveIssue::content},
        {"outfit rain of 101", lib([](LibraryData& l) {
             l.journal.push_back(fit("f", {"a"}));
             l.journal.back().forecast.rain = 101;
         }), ArchiveIssue::content},
        {"manual wind of exactly 1,000", lib([](LibraryData& l) { l.manual["2025-01-01"].wind = 1000; }), std::nullopt},
    };
    // The library is rebuilt for each case, so no edit leaks into the next one. Its only garment
    // is "a", which is why outfits may name "a" while "zz" is unknown.
    for (const auto& c : cases) {
        LibraryData library;
        library.garments.push_back(garment("a"));
        RawBackup raw = rawBackupOf(library);
        c.change(raw);
        EXPECT_EQ(issueOf(raw.zip()), c.issue) << c.what;
    }
}

TEST(DressingRestoreTest, PhotoRules) {
    // Swaps the bytes of the only photo and keeps its name, so the verdict depends on the image
    // data alone.
    const auto with = [](Bytes data) {
        RawBackup raw = rawBackupOf(libraryWithPhotos(1));
        raw.photos.front().second = std::move(data);
        return raw.zip();
    };
    Bytes truncatedJpeg = jpeg(64, 64);
    truncatedJpeg.resize(truncatedJpeg.size() / 2);
    Bytes truncatedPng = png(8, 8);
    // An IEND chunk carries no data and takes 12 bytes: 4 for the length, 4 for the type and 4 for
    // the CRC.
    truncatedPng.resize(truncatedPng.size() - 12);  // no IEND

    const std::vector<std::pair<const char*, Bytes>> refused{
        {"not an image", bytesOf("texte")},
        {"GIF", gif()},
        {"two frames", twoFramePng()},
        {"truncated JPEG", truncatedJpeg},
        {"truncated PNG", truncatedPng},
        {"16,001 pixels wide", png(16'001, 1)},
    };
    for (const auto& [what, data] : refused) EXPECT_EQ(issueOf(with(data)), ArchiveIssue::photo) << what;
    // The photo is still called g0.png here, so JPEG bytes are accepted under a .png name.
    EXPECT_EQ(issueOf(with(jpeg())), std::nullopt);
    // Together with the refused 16,001 above, this pins the width limit as inclusive.
    EXPECT_EQ(issueOf(with(png(16'000, 1))), std::nullopt);

    RawBackup unreferenced = rawBackupOf(libraryWithPhotos(1));
    // The extra photo is a valid image; it is refused because no garment refers to it.
    unreferenced.photos.emplace_back("spare.png", png());
    EXPECT_EQ(issueOf(unreferenced.zip()), ArchiveIssue::photo);

    RawBackup renamed = rawBackupOf(libraryWithPhotos(1));
    renamed.photos.front().first = "G0.png";  // same count, but not the name the garment uses
    EXPECT_EQ(issueOf(renamed.zip()), ArchiveIssue::photo);

    LibraryData refusedName = libraryWithPhotos(1);
    refusedName.garments.front().editedPhoto = "%2e%2e.png";
    RawBackup raw = rawBackupOf(refusedName);
    // The '%' sorts before the 'g' of g0.png, so the edited photo is the first one. If it stayed,
    // the archive reader would refuse its name with a format issue, and the garment's own
    // reference would not be what is tested.
    raw.photos.erase(raw.photos.begin());  // keep the archive itself readable
    EXPECT_EQ(issueOf(raw.zip()), ArchiveIssue::photo);
}

// The first line gives pieces and photos even when they are zero. The second lists only counts
// above zero and disappears when there are none. Zero and one take the singular, larger counts the
// plural.
TEST(DressingRestoreTest, SummaryCountsWhatTheBackupHolds) {
    const std::string closing = "\n\nTes notes et tes réglages seront conservés. Aucun envoi en ligne.";
    const auto summaryOf = [](const std::function<void(LibraryData&)>& edit) {
        LibraryData library = libraryWithPhotos(1);
        edit(library);
        return DressingRestore{rawBackupOf(library).zip()}.summary();
    };
    EXPECT_EQ(summaryOf([](LibraryData&) {}), "1 pièce · 1 photo" + closing);
    EXPECT_EQ(summaryOf([](LibraryData& l) {
        for (int i = 0; i < 3; ++i) l.journal.push_back(fit("j" + std::to_string(i), {"g0"}));
        for (int i = 0; i < 2; ++i) l.saved.push_back(fit("s" + std::to_string(i), {"g0"}));
        l.garments.push_back(garment("b"));
    }), "2 pièces · 1 photo\n3 tenues · 2 favoris" + closing);
    EXPECT_EQ(summaryOf([](LibraryData& l) { l.saved.push_back(fit("s", {"g0"})); }),
              "1 pièce · 1 photo\n1 favori" + closing);
    EXPECT_EQ(summaryOf([](LibraryData& l) {
        model::DiscardedGarment d;
        d.piece = garment("t1");
        l.trash = std::vector{d, d};
        // The two copies need different identifiers, because a backup that uses one twice is
        // refused.
        l.trash->back().piece.id = "t2";
        // Removing the garment also removes the only photo reference. The raw backup is built
        // after the edit, hence "0 photo".
        l.garments.clear();
    }), "0 pièce · 0 photo\n2 dans la corbeille" + closing);
}

TEST(DressingRestoreTest, ReadRefusesWhatIsNotAPlainBackupFile) {
    ScratchFolder folder;
    const auto path = [&](const char* name) { return folder.path() / name; };
    writeBytes(path("good.zip"), rawBackupOf(libraryWithPhotos(1)).zip());
    EXPECT_EQ(DressingRestore::read(path("good.zip")).photos().size(), 1u);

    writeBytes(path("empty.zip"), {});
    // The target is the archive accepted above, so the refusal comes from the link itself.
    std::filesystem::create_symlink(path("good.zip"), path("link.zip"));
    std::filesystem::create_directory(path("folder.zip"));
    { std::ofstream huge(path("huge.zip")); }
    std::filesystem::resize_file(path("huge.zip"), 300'000'001);  // sparse: refused before any read

    const std::pair<const char*, ArchiveIssue> cases[] = {{"empty.zip", ArchiveIssue::format},
        {"link.zip", ArchiveIssue::format}, {"folder.zip", ArchiveIssue::format}, {"huge.zip", ArchiveIssue::limit}};
    for (const auto& [name, issue] : cases) {
        try {
            DressingRestore::read(path(name));
            ADD_FAILURE() << name;
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.code(), issue) << name;
        }
    }
    // Expects only std::exception, so a missing file need not be reported as an ArchiveError.
    EXPECT_THROW(DressingRestore::read(path("absent.zip")), std::exception);
}

// ---- Merging --------------------------------------------------------------------------------

DressingRestore backupOf(const std::function<void(LibraryData&)>& edit) {
    // The base is one garment, "g0", with its photo. The edited library is validated when the
    // restore is constructed, so an edit that breaks a content rule throws here and not in the
    // merge.
    LibraryData library = libraryWithPhotos(1);
    edit(library);
    return DressingRestore{rawBackupOf(library).zip()};
}

// Tries the merge and drops the merged library, keeping only the code of a refusal.
std::optional<ArchiveIssue> mergeIssue(const DressingRestore& backup, const LibraryData& current) {
    try {
        backup.restoring(current);
        return std::nullopt;
    } catch (const ArchiveError& error) {
        return error.code();
    }
}

TEST(RestoringTest, RefusesALibraryThatIsNotEmpty) {
    const DressingRestore backup = backupOf([](LibraryData&) {});
    LibraryData current;
    current.garments.push_back(garment("x"));
    EXPECT_EQ(mergeIssue(backup, current), ArchiveIssue::occupied);
    // Resets the library so that the catalogue revision alone makes it count as occupied, without
    // any garment.
    current = {};
    current.catalogRevision = "r1";
    EXPECT_EQ(mergeIssue(backup, current), ArchiveIssue::occupied);
}

// A setting that only one side has changed is kept from that side; two different values for the
// same setting are a conflict. For the routine, the default week counts as unchanged: the first
// two merges each keep the one edited week, and the third refuses because both sides edited it
// differently.
TEST(RestoringTest, KeepsTheSettingsTheEmptyLibraryAlreadyHas) {
    const auto weekend = std::vector{model::Occasion::sport, model::Occasion::sport, model::Occasion::sport,
        model::Occasion::sport, model::Occasion::sport, model::Occasion::casual, model::Occasion::casual};
    const auto other = std::vector(7, model::Occasion::smart);

    LibraryData changedWeek;
    changedWeek.routine = weekend;
    EXPECT_EQ(backupOf([](LibraryData&) {}).restoring(changedWeek).routine, weekend);
    EXPECT_EQ(backupOf([&](LibraryData& l) { l.routine = other; }).restoring(LibraryData{}).routine, other);
    EXPECT_EQ(mergeIssue(backupOf([&](LibraryData& l) { l.routine = other; }), changedWeek), ArchiveIssue::conflict);

    LibraryData current;
    current.walkthrough = false;
    current.occasions["2025-01-02"] = model::Occasion::sport;
    current.manual["2025-01-02"].high = 20;
    current.moods = std::map<std::string, std::string>{{"2025-01-02", "sobre"}};
    // The backup has an occasion for 1 January and the current library one for 2 January, so the
    // merge holds two entries without a clash. Only the backup has `later`, so it is taken from
    // there.
    const DressingRestore backup = backupOf([](LibraryData& l) {
        l.occasions["2025-01-01"] = model::Occasion::smart;
        l.later = std::map<std::string, platform::dates::Date>{{"g0", platform::dates::Date{5}}};
    });
    const LibraryData merged = backup.restoring(current);
    EXPECT_EQ(merged.walkthrough, false);
    EXPECT_EQ(merged.occasions.size(), 2u);
    EXPECT_EQ(merged.manual.at("2025-01-02").high, 20);
    EXPECT_EQ(merged.moods, current.moods);
    EXPECT_EQ(merged.later, backup.library().later);
    EXPECT_EQ(merged.garments, backup.library().garments);

    // Each edit gives a setting that `current` already holds a different value. The manual entries
    // for the day differ by field, high 20 against code 3, and are refused rather than combined.
    const std::vector<std::pair<const char*, std::function<void(LibraryData&)>>> conflicts{
        {"walkthrough", [](LibraryData& l) { l.walkthrough = true; }},
        {"occasion", [](LibraryData& l) { l.occasions["2025-01-02"] = model::Occasion::office; }},
        {"manual", [](LibraryData& l) { l.manual["2025-01-02"].code = 3; }},
        {"mood", [](LibraryData& l) { l.moods = std::map<std::string, std::string>{{"2025-01-02", "gai"}}; }},
    };
    for (const auto& [what, edit] : conflicts) EXPECT_EQ(mergeIssue(backupOf(edit), current), ArchiveIssue::conflict) << what;
}

// ---- Installing photos ----------------------------------------------------------------------

TEST(InstallPhotosTest, WritesMissingPhotosAndLeavesIdenticalOnesAlone) {
    ScratchFolder folder;
    const RawBackup raw = rawBackupOf(libraryWithPhotos(2));
    const DressingRestore restore{raw.zip()};
    writeBytes(folder.path() / "Photos" / "g0.png", raw.photos[0].second);
    struct stat before {};
    ASSERT_EQ(::stat((folder.path() / "Photos" / "g0.png").c_str(), &before), 0);

    EXPECT_EQ(restore.installPhotos(folder.path()), std::vector<std::string>{"g1.png"});
    EXPECT_EQ(readText(folder.path() / "Photos" / "g1.png"), std::string(raw.photos[1].second.begin(), raw.photos[1].second.end()));
    struct stat after {};
    ASSERT_EQ(::stat((folder.path() / "Photos" / "g0.png").c_str(), &after), 0);
    // An unchanged inode shows that the file was not replaced by a new one, and an unchanged
    // modification time that it was not rewritten in place.
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    // A second install finds everything in place.
    EXPECT_TRUE(restore.installPhotos(folder.path()).empty());
}

// g0.png is missing and g1.png is the one that clashes. Photos written while still checking would
// leave g0.png behind, so the whole set has to be compared before the first write.
TEST(InstallPhotosTest, AnyDifferenceRefusesBeforeWritingAnything) {
    const RawBackup raw = rawBackupOf(libraryWithPhotos(2));
    const DressingRestore restore{raw.zip()};
    const std::vector<std::pair<const char*, std::function<void(const std::filesystem::path&)>>> cases{
        {"same size, one byte different", [&](const std::filesystem::path& photos) {
             Bytes other = raw.photos[1].second;
             // Flipping one bit keeps the size equal, so the contents themselves must be compared.
             other.back() ^= 1;
             writeBytes(photos / "g1.png", other);
         }},
        {"other size", [&](const std::filesystem::path& photos) { writeBytes(photos / "g1.png", png(9, 9)); }},
        {"a folder", [&](const std::filesystem::path& photos) { std::filesystem::create_directories(photos / "g1.png"); }},
        {"a link to the same bytes", [&](const std::filesystem::path& photos) {
             // The linked file holds the right bytes, so a comparison that followed the link would
             // succeed; the link has to be noticed as such.
             writeBytes(photos.parent_path() / "elsewhere.png", raw.photos[1].second);
             std::filesystem::create_symlink(photos.parent_path() / "elsewhere.png", photos / "g1.png");
         }},
    };
    for (const auto& [what, prepare] : cases) {
        ScratchFolder folder;
        std::filesystem::create_directories(folder.path() / "Photos");
        prepare(folder.path() / "Photos");
        try {
            restore.installPhotos(folder.path());
            ADD_FAILURE() << what;
        } catch (const ArchiveError& error) {
            EXPECT_EQ(error.code(), ArchiveIssue::conflict) << what;
        }
        EXPECT_FALSE(std::filesystem::exists(folder.path() / "Photos" / "g0.png")) << what;
    }

    ScratchFolder linked;
    std::filesystem::create_directories(linked.path() / "real");
    // Here the photo folder itself is the link. The empty target afterwards shows that nothing was
    // written through it.
    std::filesystem::create_directory_symlink(linked.path() / "real", linked.path() / "Photos");
    EXPECT_THROW(restore.installPhotos(linked.path()), ArchiveError);
    EXPECT_TRUE(std::filesystem::is_empty(linked.path() / "real"));
}

}  // namespace
}  // namespace brindlery::archive
