/*
 * Tests how the wardrobe store loads its file, applies changes and survives failures. A change
 * runs on a copy of the library, is checked and encoded, then written, and is published and
 * announced to subscribers after the write succeeds, so each failure leaves data and file as they
 * were. A file that cannot be read makes the store read-only, to keep its content from being
 * overwritten. The writer can be replaced, which lets tests count or fail the writes, and the last
 * test kills real processes in the middle of writing.
 */
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "model/dressing.hpp"
#include "platform/base/error.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/files.hpp"
#include "dressing_fixture.hpp"

using namespace brindlery;
using namespace brindlery::model;
using namespace brindlery::model::testing;
namespace files = brindlery::platform::files;

namespace {

// The cause reported when a file decodes but breaks a rule of the library, such as two garments
// with one id.
const std::string corruptText = "Le fichier n’a pas pu être ouvert, car son contenu est endommagé.";

// A writer that counts its calls and can be told to fail like a full disk.
struct ScriptedWriter {
    int calls = 0;
    bool failing = false;
    LibraryWriter writer() {
        // The lambda keeps a pointer to this object, so a ScriptedWriter must outlive the store
        // using it and must not move. In return, a test can switch failing between two changes of
        // the same store.
        return [this](const std::filesystem::path& file, std::string_view bytes) {
            ++calls;
            // Counts the call, then throws before touching the file, so the old content is still
            // there to compare.
            if (failing) throw Error<files::FileIssue>(files::FileIssue::writeFailed, "No space left on device");
            files::writeAtomically(file, bytes);
        };
    }
};

TEST(DressingLoad, FirstLaunchStartsEmptyAndFirstChangeCreatesTheFile) {
    ScratchFolder folder;
    Dressing store(folder.path());
    // A missing file is a normal first start, not a read failure: no alert, no protection, and
    // nothing created until a change succeeds.
    EXPECT_EQ(store.data(), LibraryData{});
    EXPECT_FALSE(store.alert());
    EXPECT_FALSE(store.protectedRead());
    EXPECT_FALSE(std::filesystem::exists(folder.file()));

    store.change([](LibraryData& library) { library.garments.push_back(garment("A")); });
    EXPECT_FALSE(store.alert());
    ASSERT_EQ(store.data().garments.size(), 1u);
    // The file holds exactly the published library in its one-line, sorted-key form.
    EXPECT_EQ(readText(folder.file()), encodeLibrary(store.data()));
    // Owner read and write alone, 0600, so other accounts of the machine cannot read the wardrobe.
    EXPECT_EQ(std::filesystem::status(folder.file()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    Dressing again(folder.path());
    EXPECT_EQ(again.data(), store.data());
    EXPECT_FALSE(again.protectedRead());
}

TEST(DressingLoad, UnreadableFilesTurnTheStoreReadOnlyAndStayUntouched) {
    LibraryData clash = libraryWith({"A", "B"});
    clash.trash = std::vector<DiscardedGarment>{DiscardedGarment{garment("B"), 1, Date{10}}};
    LibraryData twice = libraryWith({"A", "A"});
    LibraryData six;
    // A default library has a routine of seven entries, one per day. Removing or adding one gives
    // the two wrong lengths.
    six.routine.pop_back();
    LibraryData eight;
    eight.routine.push_back(Occasion::sport);
    const std::string valid = encodeLibrary(libraryWith({"A"}));
    std::string wrongType = valid;
    // Ten is the length of the searched text, quotes included. The number becomes a string, which
    // keeps the JSON valid and makes the type alone wrong. If the encoder stopped writing this
    // field in that form, replace would throw here.
    wrongType.replace(wrongType.find("\"warmth\":0"), 10, "\"warmth\":\"0\"");

    struct Case {
        const char* name;
        std::string bytes;
        bool corrupt;  // refused by the library checks rather than by the decoder
    };
    const std::vector<Case> cases{
        {"empty", "", false},
        {"not JSON", "bonjour", false},
        {"truncated", valid.substr(0, valid.size() / 2), false},
        {"wrong type", wrongType, false},
        {"array", "[]", false},
        {"six days", encodeLibrary(six), true},
        {"eight days", encodeLibrary(eight), true},
        {"garment and trash share an id", encodeLibrary(clash), true},
        {"two garments share an id", encodeLibrary(twice), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        writeText(folder.file(), c.bytes);
        ScriptedWriter writer;
        Dressing store(folder.path(), writer.writer());
        EXPECT_TRUE(store.protectedRead());
        EXPECT_EQ(store.data(), LibraryData{});
        ASSERT_TRUE(store.alert());
        const std::string prefix(dressing_text::loadFailed);
        EXPECT_EQ(store.alert()->substr(0, prefix.size()), prefix);
        EXPECT_GT(store.alert()->size(), prefix.size());  // the cause follows the fixed text
        // The exact cause is fixed for the library checks. For decoder errors the test asks merely
        // that some cause follows, as its wording is the decoder's own.
        if (c.corrupt) {
            EXPECT_EQ(*store.alert(), prefix + corruptText);
        }

        bool called = false;
        store.change([&](LibraryData& library) {
            called = true;
            library.garments.push_back(garment("Z"));
        });
        // On a read-only store the mutation is not even run, so a caller cannot rely on its side
        // effects. The alert from loading gives way to the read-only text, and the writer is not
        // reached.
        EXPECT_FALSE(called);
        EXPECT_EQ(*store.alert(), std::string(dressing_text::readOnly));
        EXPECT_EQ(writer.calls, 0);
        EXPECT_EQ(readText(folder.file()), c.bytes);
    }
}

TEST(DressingLoad, SomethingOtherThanAFileAtThePathIsNeverReplaced) {
    ScratchFolder folder;
    // A directory at the path is something present, not a first launch, so the store must protect
    // it.
    std::filesystem::create_directory(folder.file());
    Dressing store(folder.path());
    EXPECT_TRUE(store.protectedRead());
    store.change([](LibraryData&) {});
    EXPECT_TRUE(std::filesystem::is_directory(folder.file()));

    ScratchFolder linked;
    // A dangling link is the subtle case: a plain existence check follows it and reports that
    // nothing is there. Taken for a first launch, a change would replace the link or create its
    // target, and the checks below exclude both.
    std::filesystem::create_symlink(linked.path() / "nowhere.json", linked.file());
    Dressing dangling(linked.path());
    EXPECT_TRUE(dangling.protectedRead());
    dangling.change([](LibraryData&) {});
    EXPECT_TRUE(std::filesystem::is_symlink(linked.file()));
    EXPECT_FALSE(std::filesystem::exists(linked.path() / "nowhere.json"));
}

// Every refused or failed change leaves the published library, the file and the writer alone.
TEST(DressingChange, RefusalsAndFailuresKeepDataAndFile) {
    ScratchFolder folder;
    ScriptedWriter writer;
    LibraryData start = libraryWith({"A", "B"});
    start.trash = std::vector<DiscardedGarment>{DiscardedGarment{garment("T"), 2, Date{5}}};
    writeText(folder.file(), encodeLibrary(start));
    const std::string bytes = readText(folder.file());
    Dressing store(folder.path(), writer.writer());
    ASSERT_FALSE(store.protectedRead());
    ASSERT_EQ(store.data(), start);

    struct Case {
        const char* name;
        Dressing::Mutation mutation;
        bool diskFull;
        std::string alert;  // exact, or the prefix when `prefixOnly`
        bool prefixOnly;
        bool writes;
    };
    // The cases share one store, which works because each must leave it equal to start. Rule
    // breaks and the value that cannot be encoded are stopped before the writer, so it counts zero
    // calls. The full disk alone reaches it, once.
    const std::vector<Case> cases{
        {"id of a trashed piece", [](LibraryData& l) { l.garments.push_back(garment("T")); }, false,
            std::string(dressing_text::duplicateID), false, false},
        {"id twice among garments", [](LibraryData& l) { l.garments.push_back(garment("A")); }, false,
            std::string(dressing_text::duplicateID), false, false},
        {"six-day routine", [](LibraryData& l) { l.routine.pop_back(); }, false,
            std::string(dressing_text::badRoutine), false, false},
        {"empty routine", [](LibraryData& l) { l.routine.clear(); }, false,
            std::string(dressing_text::badRoutine), false, false},
        {"value that cannot be encoded", [](LibraryData& l) { l.manual["2025-03-10"].low = std::nan(""); }, false,
            std::string(dressing_text::saveFailed), true, false},
        {"disk full", [](LibraryData& l) { l.garments.push_back(garment("C")); }, true,
            std::string(dressing_text::saveFailed) + "Écriture du fichier impossible : No space left on device", false,
            true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writer.calls = 0;
        writer.failing = c.diskFull;
        store.change(c.mutation);
        ASSERT_TRUE(store.alert());
        if (c.prefixOnly) {
            EXPECT_EQ(store.alert()->rfind(c.alert, 0), 0u) << *store.alert();
            EXPECT_GT(store.alert()->size(), c.alert.size());
        } else {
            EXPECT_EQ(*store.alert(), c.alert);
        }
        EXPECT_EQ(writer.calls, c.writes ? 1 : 0);
        EXPECT_EQ(store.data(), start);
        EXPECT_EQ(readText(folder.file()), bytes);
        // A failed change does not turn the store read-only, so the user can try again.
        EXPECT_FALSE(store.protectedRead());
    }
}

TEST(DressingChange, MissingOrReadOnlyFolderReportsTheSaveFailure) {
    ScratchFolder parent;
    Dressing store(parent.path() / "absent");
    // Opening a store on an absent folder succeeds and the error shows at the first save. It is
    // reported as a save failure and not as a read-only store.
    store.change([](LibraryData& l) { l.garments.push_back(garment("A")); });
    ASSERT_TRUE(store.alert());
    EXPECT_EQ(store.alert()->rfind(std::string(dressing_text::saveFailed), 0), 0u);
    EXPECT_TRUE(store.data().garments.empty());

    // Root ignores folder permissions, so the second half would fail for it. The skip comes after
    // the checks that hold for any user.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    ScratchFolder locked;
    writeText(locked.file(), encodeLibrary(LibraryData{}));
    const std::string bytes = readText(locked.file());
    ::chmod(locked.path().c_str(), 0500);
    // With mode 0500 the library can still be read, but no entry can be created or renamed in the
    // folder, so loading works and saving does not.
    Dressing readOnly(locked.path());
    readOnly.change([](LibraryData& l) { l.garments.push_back(garment("A")); });
    ASSERT_TRUE(readOnly.alert());
    EXPECT_EQ(readOnly.alert()->rfind(std::string(dressing_text::saveFailed), 0), 0u);
    EXPECT_TRUE(readOnly.data().garments.empty());
    EXPECT_EQ(readText(locked.file()), bytes);
}

TEST(DressingChange, SuccessKeepsAnEarlierAlertAndAlwaysRewrites) {
    ScratchFolder folder;
    ScriptedWriter writer;
    Dressing store(folder.path(), writer.writer());
    store.change([](LibraryData& l) { l.routine.clear(); });
    ASSERT_TRUE(store.alert());
    const std::string earlier = *store.alert();

    store.change([](LibraryData&) {});
    store.change([](LibraryData&) {});
    // The refused change did not reach the writer, and the two that alter nothing are both
    // written: the store does not compare before saving.
    EXPECT_EQ(writer.calls, 2);
    // Success does not clear an alert the user may not have seen yet. That takes an explicit
    // setAlert with no value.
    EXPECT_EQ(store.alert(), earlier);
    EXPECT_EQ(readText(folder.file()), encodeLibrary(LibraryData{}));

    store.setAlert(std::nullopt);
    EXPECT_FALSE(store.alert());
}

TEST(DressingChange, EveryPublishedAssignmentNotifies) {
    ScratchFolder folder;
    Dressing store(folder.path());
    int told = 0;
    int dataSeen = 0;
    auto token = store.subscribe([&] {
        ++told;
        // Reads the store from inside the notification, to prove that new data is in place when
        // subscribers are told.
        dataSeen = static_cast<int>(store.data().garments.size());
    });
    store.change([](LibraryData& l) { l.garments.push_back(garment("A")); });
    EXPECT_EQ(told, 1);
    EXPECT_EQ(dataSeen, 1);  // published before the subscribers are told
    store.change([](LibraryData& l) { l.garments.push_back(garment("A")); });  // refused: the alert
    EXPECT_EQ(told, 2);
    store.setAlert(std::nullopt);
    store.setArchiveReceipt("R");
    store.setUndoRemoval(std::nullopt);
    // One successful change, one refusal that sets the alert, and three setters make five. A
    // setter notifies even when it assigns no value.
    EXPECT_EQ(told, 5);
    // Letting go of the token ends the subscription, so the next change leaves the count at five.
    token.reset();
    store.change([](LibraryData&) {});
    EXPECT_EQ(told, 5);
}

// ---------------------------------------------------------------------------------------------
// Crash safety: a writer killed at any moment leaves a whole library, never a partial one.

LibraryData generation(long n) {
    // The content depends on n alone, so the revision number found in a file is enough to rebuild
    // the whole library expected there. Note lengths shift with n, from 40 to 99 for n = 0 and
    // from 41 to 100 for n = 1, so a mix of two generations equals neither.
    LibraryData library;
    for (int i = 0; i < 60; ++i) {
        Garment g = garment("G" + std::to_string(i));
        g.notes = std::string(static_cast<std::size_t>(40 + (n + i) % 200), 'x');
        library.garments.push_back(std::move(g));
    }
    library.personalRevision = std::to_string(n);
    return library;
}

// Tells the parent through `ready` once loaded, so that the kill falls among the writes.
[[noreturn]] void writeForever(const std::filesystem::path& folder, int ready) {
    ::alarm(20);  // never outlive a parent that went away
    Dressing store(folder);
    // The exit codes tell the parent what went wrong: 3 for a refused load, 4 for a failed change,
    // 5 for a lost pipe. _exit skips exit handlers and destructors, so the child's copy of
    // ScratchFolder cannot delete the folder the parent still uses.
    if (store.protectedRead()) ::_exit(3);
    // Continues from the number on disk, so generations keep rising from one killed writer to the
    // next.
    long n = std::stol(store.data().personalRevision.value_or("0"));
    const char byte = 1;
    if (::write(ready, &byte, 1) != 1) ::_exit(5);
    for (;;) {
        ++n;
        store.change([n](LibraryData& library) { library = generation(n); });
        if (store.alert()) ::_exit(4);
    }
}

TEST(DressingCrash, KilledWritersLeaveThePreviousOrTheNextLibrary) {
    ScratchFolder folder;
    writeText(folder.file(), encodeLibrary(generation(0)));
    // The fixed seed repeats the same delays, although the exact moment of each kill still depends
    // on scheduling.
    std::mt19937 random(20250310);
    // In microseconds, so a writer runs for up to about 30 ms after loading.
    std::uniform_int_distribution<int> delay(0, 30000);
    long seen = 0;
    int advanced = 0;
    for (int kill = 0; kill < 50; ++kill) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            writeForever(folder.path(), ready[1]);
        }
        ::close(ready[1]);
        char byte = 0;
        // Waits until the child has loaded. The parent has closed its own writing end, so a child
        // that dies early ends the read with 0 bytes instead of blocking it for good.
        const bool loaded = ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting first makes sure the writer is gone before the file is read, and leaves no
        // zombie process behind.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with " << WEXITSTATUS(status);

        const std::string bytes = readText(folder.file());
        ASSERT_FALSE(bytes.empty());
        LibraryData library;
        ASSERT_NO_THROW(library = decodeLibrary(bytes)) << "after kill " << kill;
        const long n = std::stol(library.personalRevision.value_or("-1"));
        // The number may equal the last one, when the kill came before a write was finished, but
        // it must not go back, as that would lose a library already saved.
        ASSERT_GE(n, seen);
        ASSERT_EQ(library, generation(n));
        if (n > seen) ++advanced;
        seen = n;
    }
    // Without progress the loop would pass while testing nothing, so at least one writer must have
    // completed a save before it was killed.
    EXPECT_GT(advanced, 0);

}

}  // namespace
