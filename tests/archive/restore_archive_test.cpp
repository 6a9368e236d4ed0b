/*
 * Runs restoreArchive from start to finish against a Dressing store in a scratch folder, and
 * checks the three things it touches: the photo folder, the library file and the store's receipt.
 * The fixture creates the task, gives a test the chance to interfere, then lets the runtime finish
 * and turns an ArchiveError into an optional issue. A success must change all three together,
 * while a refusal must leave no copied photo and no receipt behind.
 */
#include "archive/restore_archive.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "archive/archive_issue.hpp"
#include "archive_fixture.hpp"
#include "platform/runtime/runtime.hpp"

namespace brindlery::archive {
namespace {

using model::Dressing;
using model::LibraryData;
using namespace testing;
namespace runtime = platform::runtime;

// A missing folder and an empty one both give an empty set, so tests need not care whether a
// refused restore created the folder. Other entries are listed too, so leftover files would show
// up.
std::set<std::string> photoFiles(const std::filesystem::path& documents) {
    std::set<std::string> names;
    if (!std::filesystem::exists(documents / "Photos")) return names;
    for (const auto& entry : std::filesystem::directory_iterator(documents / "Photos")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// GoogleTest builds a new fixture for each test, so each has its own folder and runtime. `raw`
// must stay declared before `backup`, which is built from its bytes during initialisation.
class RestoreArchiveTest : public ::testing::Test {
protected:
    runtime::Runtime rt{runtime::RuntimeOptions::manualMode()};
    ScratchFolder folder;
    RawBackup raw = rawBackupOf(libraryWithPhotos(2));
    DressingRestore backup{raw.zip()};
    std::filesystem::path file() const { return folder.path() / std::string(Dressing::fileName); }

    // Starts the restore, lets `during` run while the photos are being copied, then finishes it.
    std::optional<ArchiveIssue> restore(Dressing& store, const std::function<void(runtime::Task<void>&)>& during = {}) {
        runtime::Task<void> task = restoreArchive(rt, store, backup);
        // The task is passed along so that a case can cancel it; it finishes only once
        // runUntilIdle() has run.
        if (during) during(task);
        rt.runUntilIdle();
        try {
            // result() rethrows what the task failed with. Types other than ArchiveError pass
            // through and fail the test.
            task.result();
            return std::nullopt;
        } catch (const ArchiveError& error) {
            return error.code();
        }
    }
};

TEST_F(RestoreArchiveTest, InstallsPhotosAndLibraryThenGivesAFreshReceipt) {
    Dressing store(folder.path());
    ASSERT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(restore(store), std::nullopt);
    EXPECT_EQ(store.data(), backup.library());
    EXPECT_EQ(photoFiles(folder.path()), (std::set<std::string>{"g0.png", "g1.png"}));
    EXPECT_EQ(model::decodeLibrary(readText(file())), backup.library());
    ASSERT_TRUE(store.archiveReceipt());
    const std::string first = *store.archiveReceipt();

    // The file holds the library shown; once emptied again, a second restore writes over it.
    store.change([](LibraryData& l) { l = LibraryData{}; });
    ASSERT_TRUE(store.data().emptyForRestore());
    EXPECT_EQ(restore(store), std::nullopt);
    EXPECT_NE(*store.archiveReceipt(), first);
    // A second store opened on the same folder reads the file again, which proves the restored
    // library was saved and not just held in memory.
    EXPECT_EQ(Dressing(folder.path()).data(), backup.library());
}

TEST_F(RestoreArchiveTest, ANonEmptyLibraryIsRefusedBeforeAnyPhotoIsCopied) {
    Dressing store(folder.path());
    store.change([](LibraryData& l) { l.garments.push_back(garment("mine")); });
    const std::string before = readText(file());
    EXPECT_EQ(restore(store), ArchiveIssue::occupied);
    EXPECT_TRUE(photoFiles(folder.path()).empty());
    EXPECT_EQ(readText(file()), before);
    EXPECT_FALSE(store.archiveReceipt());
}

TEST_F(RestoreArchiveTest, AReadOnlyStoreIsRefused) {
    // Text that is not JSON makes the store open as protected. The restore must then refuse and
    // keep the unreadable file byte for byte.
    writeBytes(file(), bytesOf("pas du JSON"));
    Dressing store(folder.path());
    ASSERT_TRUE(store.protectedRead());
    EXPECT_EQ(restore(store), ArchiveIssue::occupied);
    EXPECT_EQ(readText(file()), "pas du JSON");
    EXPECT_TRUE(photoFiles(folder.path()).empty());
}

// Each case interferes after the restore has started from an empty library. The refusal therefore
// comes late, and the photos copied so far have to be removed again. Cancelling is reported with
// the same code as an occupied library.
TEST_F(RestoreArchiveTest, ChangesDuringTheCopyUndoTheCopiedPhotos) {
    struct Case {
        const char* what;
        std::function<void(Dressing&, runtime::Task<void>&)> during;
    };
    const std::vector<Case> cases{
        {"a garment added meanwhile",
         [](Dressing& store, runtime::Task<void>&) { store.change([](LibraryData& l) { l.garments.push_back(garment("x")); }); }},
        {"another empty library written to the file by someone else",
         [this](Dressing&, runtime::Task<void>&) {
             LibraryData other;
             // This library has no garments either, but its routine differs from what the store
             // loaded, so being empty is not enough to be overwritten.
             other.routine.assign(7, model::Occasion::sport);
             writeBytes(file(), bytesOf(model::encodeLibrary(other)));
         }},
        {"a symbolic link in place of the file",
         [this](Dressing&, runtime::Task<void>&) { std::filesystem::create_symlink("/dev/null", file()); }},
        {"the caller cancelled", [](Dressing&, runtime::Task<void>& task) { task.cancel(); }},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder.path() / "Photos");
        // Clears what the previous case left before the new store reads the folder. remove()
        // deletes a symbolic link itself and not its target.
        std::filesystem::remove(file());
        Dressing store(folder.path());
        const auto result = restore(store, [&](runtime::Task<void>& task) { c.during(store, task); });
        EXPECT_EQ(result, ArchiveIssue::occupied) << c.what;
        EXPECT_TRUE(photoFiles(folder.path()).empty()) << c.what;
        EXPECT_NE(store.data(), backup.library()) << c.what;
        EXPECT_FALSE(store.archiveReceipt()) << c.what;
    }
}

TEST_F(RestoreArchiveTest, AFileThatDiffersOnlyInLayoutIsTheSameLibrary) {
    Dressing store(folder.path());
    // The same empty library, pretty-printed with its keys in another order.
    platform::json::WriteOptions pretty;
    pretty.pretty = true;
    // Written after the store was opened, so the restore meets a file the store did not write. It
    // has to compare decoded libraries, since the bytes differ.
    writeBytes(file(), bytesOf(platform::json::write(model::toJson(LibraryData{}), pretty)));
    EXPECT_EQ(restore(store), std::nullopt);
    EXPECT_EQ(Dressing(folder.path()).data(), backup.library());
}

TEST_F(RestoreArchiveTest, AConflictingPhotoLeavesFolderAndFileAsTheyWere) {
    Dressing store(folder.path());
    // This change puts a library file on disk while the library still counts as empty, so the
    // refusal comes from the photo and not from an occupied library.
    store.change([](LibraryData& l) { l.walkthrough = false; });
    const std::string before = readText(file());
    // g1.png exists with other contents and g0.png is absent; finding only g1.png afterwards shows
    // that nothing was copied.
    writeBytes(folder.path() / "Photos" / "g1.png", png(4, 3, 0x99));
    EXPECT_EQ(restore(store), ArchiveIssue::conflict);
    EXPECT_EQ(photoFiles(folder.path()), std::set<std::string>{"g1.png"});
    EXPECT_EQ(readText(file()), before);
}

}  // namespace
}  // namespace brindlery::archive
