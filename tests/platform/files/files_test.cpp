/*
 * Exercises the file functions against a real file system, with a fresh temporary folder for each
 * test. Tests create files, provoke a failure, then check three things: the issue code, the
 * contents that remain, and the folder listing, which reveals leftover temporary files. Failing
 * writes are produced by lowering a limit of the whole process, so that limit is kept to a narrow
 * scope and lifted before later writes. Several tests use raw system calls for states that the
 * tested functions do not create themselves, such as pipes and files that change while open.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/error.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/files.hpp"
#include "temp_folder.hpp"

using namespace brindlery;
using namespace brindlery::platform::files;
namespace fs = std::filesystem;

namespace {

// Turns a thrown file error into its code so that a test can compare it in one line. If nothing is
// thrown the failure is recorded and a placeholder code returned, so the test goes on. Exceptions
// of other types pass through.
FileIssue issueOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Error<FileIssue>& e) {
        return e.code();
    }
    ADD_FAILURE() << "no Error<FileIssue> thrown";
    return FileIssue::unknownWrite;
}

// Masks off the file type and keeps the permission, set-id and sticky bits. stat follows symbolic
// links, so for a link this gives the mode of its target.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// Anything but the named files: temporary files left behind show up here.
std::vector<std::string> namesIn(const fs::path& folder) { return listFolder(folder); }

// Makes every write past `limit` bytes of a file fail (EFBIG), the way a full disk would.
class FileSizeLimit {
public:
    // Crossing the limit raises SIGXFSZ, whose default action ends the process. It is ignored
    // before the limit drops, so that write reports an error instead.
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = ::signal(SIGXFSZ, SIG_IGN);
        // Copying the saved limits keeps the hard limit unchanged, which lets an ordinary user
        // raise the soft one again afterwards.
        rlimit lowered = saved_;
        lowered.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit goes back first. Restoring the signal first would leave a moment in which a long
    // write could end the process.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, previous_);
    }

private:
    // Limits in force before construction, put back on destruction.
    rlimit saved_{};
    sighandler_t previous_;
};

}  // namespace

TEST(WriteAtomically, CreatesThenReplacesWithOwnerOnlyFileAndNoLeftovers) {
    TempFolder dir;
    const fs::path target = dir / "brindlery.json";
    writeAtomically(target, std::string_view("first"));
    EXPECT_EQ(textOf(readFile(target, 100)), "first");
    EXPECT_EQ(modeOf(target), 0600u);

    // Empty contents are a valid replacement: the file must become empty, not keep its earlier
    // text.
    writeAtomically(target, std::string_view(""));
    EXPECT_TRUE(readFile(target, 100).empty());
    writeAtomically(target, bytesOf("second"));
    EXPECT_EQ(textOf(readFile(target, 100)), "second");
    // The listing holds the target alone, so no temporary file has outlived the three writes.
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"brindlery.json"});
}

TEST(WriteAtomically, FailedWriteKeepsOldTargetAndRemovesTemporary) {
    TempFolder dir;
    const fs::path target = dir / "library.json";
    writeAtomically(target, std::string_view("old contents"));
    {
        // The new contents are 4000 bytes, so the first 1000 can still be written. The failure
        // thus comes midway, when a temporary file already holds data.
        FileSizeLimit limit(1000);
        EXPECT_EQ(issueOf([&] { writeAtomically(target, Bytes(4000, 'x')); }), FileIssue::writeFailed);
    }
    EXPECT_EQ(textOf(readFile(target, 100)), "old contents");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"library.json"});
}

TEST(WriteAtomically, FailureCarriesSystemDescription) {
    TempFolder dir;
    try {
        // The parent folder does not exist, so no temporary file can be created beside the target.
        writeAtomically(dir / "missing-folder" / "x", std::string_view("a"));
        FAIL();
    } catch (const Error<FileIssue>& e) {
        EXPECT_EQ(e.code(), FileIssue::writeFailed);
        // The message is a fixed French sentence followed by the detail, which must not be empty.
        EXPECT_EQ(std::string(e.what()), "Écriture du fichier impossible : " + e.detail());
        EXPECT_FALSE(e.detail().empty());
    }
}

TEST(WriteAtomically, RenameOntoFolderFailsAndLeavesNoTemporary) {
    TempFolder dir;
    createFolders(dir / "taken");
    // A file cannot be renamed over a folder, so this fails at the last step, after the data is
    // written. The temporary file must still be cleaned up.
    EXPECT_EQ(issueOf([&] { writeAtomically(dir / "taken", std::string_view("a")); }), FileIssue::writeFailed);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"taken"});
}

TEST(WriteAtomically, ReplacesSymbolicLinkItselfNotItsTarget) {
    TempFolder dir;
    writeAtomically(dir / "real", std::string_view("kept"));
    fs::create_symlink(dir / "real", dir / "link");
    // Renaming acts on the name itself. Opening the link for writing would have overwritten "real"
    // instead.
    writeAtomically(dir / "link", std::string_view("new"));
    EXPECT_EQ(textOf(readFile(dir / "real", 100)), "kept");
    EXPECT_FALSE(attributes(dir / "link").isSymlink);
}

TEST(CreateExclusively, WritesOnceThenRefusesWithExists) {
    TempFolder dir;
    const fs::path target = dir / "photo.png";
    createExclusively(target, bytesOf("png"));
    EXPECT_EQ(modeOf(target), 0600u);
    // The second call must fail without touching the first contents, which are read back below.
    EXPECT_EQ(issueOf([&] { createExclusively(target, bytesOf("other")); }), FileIssue::exists);
    EXPECT_EQ(textOf(readFile(target, 100)), "png");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"photo.png"});
}

TEST(CreateExclusively, ExistingSymbolicLinkCountsAsTaken) {
    TempFolder dir;
    // The link points to nothing, so a check that follows links would call the name free, and a
    // write through it would create "nowhere".
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    EXPECT_EQ(issueOf([&] { createExclusively(dir / "dangling", std::string_view("a")); }), FileIssue::exists);
    EXPECT_FALSE(attributes(dir / "nowhere").exists);
}

TEST(CreateExclusively, FailedWriteLeavesNoPartialFile) {
    TempFolder dir;
    {
        // The scope ends before the second attempt, which writes the same 4000 bytes and needs the
        // normal limit.
        FileSizeLimit limit(1000);
        EXPECT_EQ(issueOf([&] { createExclusively(dir / "photo.png", Bytes(4000, 'x')); }), FileIssue::writeFailed);
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());
    // The name is still free for a later, complete attempt.
    createExclusively(dir / "photo.png", Bytes(4000, 'x'));
    EXPECT_EQ(readFile(dir / "photo.png", 4000).size(), 4000u);
}

TEST(ReadFile, CapIsInclusiveAndBeyondIsTooLarge) {
    TempFolder dir;
    writeAtomically(dir / "f", Bytes(1000, 7));
    // A file of exactly 1000 bytes passes a cap of 1000 and is refused at 999. By the same rule an
    // empty file passes a cap of 0.
    EXPECT_EQ(readFile(dir / "f", 1000), Bytes(1000, 7));
    EXPECT_EQ(issueOf([&] { readFile(dir / "f", 999); }), FileIssue::tooLarge);
    writeAtomically(dir / "empty", std::string_view(""));
    EXPECT_TRUE(readFile(dir / "empty", 0).empty());
}

TEST(ReadFile, RefusesWhatIsNotARegularFile) {
    TempFolder dir;
    createFolders(dir / "folder");
    // Opening a pipe for reading normally waits for a writer, so the reader has to avoid that wait
    // before it can refuse the file type.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(issueOf([&] { readFile(dir / "missing", 10); }), FileIssue::notFound);
    // A missing parent gives the same answer as a missing file.
    EXPECT_EQ(issueOf([&] { readFile(dir / "missing" / "below", 10); }), FileIssue::notFound);
    EXPECT_EQ(issueOf([&] { readFile(dir / "folder", 10); }), FileIssue::notRegular);
    // A pipe nobody writes to must not block the reader.
    EXPECT_EQ(issueOf([&] { readFile(dir / "pipe", 10); }), FileIssue::notRegular);
}

TEST(ReadDescriptor, CollectsShortReadsFromAPipeUpToTheCap) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The 50 pieces of 100 bytes fill the cap of 5000 exactly. Closing the write end gives the
    // reader its end of file.
    std::thread writer([w = fds[1]] {
        // Several small writes: the reader sees many short reads.
        for (int i = 0; i < 50; ++i) {
            std::string piece(100, static_cast<char>('a' + i % 26));
            ASSERT_EQ(::write(w, piece.data(), piece.size()), 100);
        }
        ::close(w);
    });
    Bytes got = readDescriptor(fds[0], 5000);
    writer.join();
    ::close(fds[0]);
    ASSERT_EQ(got.size(), 5000u);
    // The last piece has index 49, and 49 % 26 = 23, so the final byte must be 'x'.
    EXPECT_EQ(got[4999], 'a' + 49 % 26);
}

TEST(ReadDescriptor, FileThatGrewOrShrankSinceStat) {
    TempFolder dir;
    const fs::path p = dir / "f";
    writeAtomically(p, Bytes(100, 1));
    // Opened for reading and writing so that one descriptor can change the file and then be read.
    int fd = ::open(p.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Grown past the cap after the open: refused, never silently cut.
    ASSERT_EQ(::pwrite(fd, Bytes(300, 2).data(), 300, 100), 300);
    // The file now holds 400 bytes. pwrite leaves the file offset alone, so this read starts at
    // the beginning.
    EXPECT_EQ(issueOf([&] { readDescriptor(fd, 200); }), FileIssue::tooLarge);
    ASSERT_EQ(::ftruncate(fd, 10), 0);
    // The refused read moved the offset and ftruncate does not reset it. Without the seek the next
    // read could start beyond the 10 remaining bytes.
    ASSERT_EQ(::lseek(fd, 0, SEEK_SET), 0);
    EXPECT_EQ(readDescriptor(fd, 200), Bytes(10, 1));
    ::close(fd);
}

TEST(Attributes, ReportsWithoutFollowingLinks) {
    TempFolder dir;
    writeAtomically(dir / "file", Bytes(42, 0));
    createFolders(dir / "folder");
    fs::create_symlink(dir / "file", dir / "link");

    Attributes file = attributes(dir / "file");
    EXPECT_TRUE(file.exists && file.isRegular && !file.isDirectory && !file.isSymlink);
    EXPECT_EQ(file.size, 42u);
    EXPECT_LT(std::chrono::system_clock::now() - file.modified, std::chrono::minutes(5));

    Attributes link = attributes(dir / "link");
    // The link is described as itself, so it is not regular even though its target is.
    EXPECT_TRUE(link.exists && link.isSymlink && !link.isRegular);

    EXPECT_TRUE(attributes(dir / "folder").isDirectory);
    // Absence is an ordinary answer here, given as default attributes and not as an error. A path
    // that runs through a plain file counts as absent too.
    EXPECT_EQ(attributes(dir / "absent"), Attributes{});
    EXPECT_EQ(attributes(dir / "file" / "below"), Attributes{});
}

TEST(ListFolder, SortedNamesOnly) {
    TempFolder dir;
    // Created out of order on purpose. The expected order is by byte value: '.' is 46, 'A' 65, 'a'
    // 97 and 'b' 98. Hidden files and folders are listed too.
    for (const char* name : {"b", "A", "a", ".hidden"}) writeAtomically(dir / name, std::string_view("x"));
    createFolders(dir / "sub");
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{".hidden", "A", "a", "b", "sub"}));
    EXPECT_EQ(issueOf([&] { listFolder(dir / "absent"); }), FileIssue::notFound);
    EXPECT_EQ(issueOf([&] { listFolder(dir / "a"); }), FileIssue::folderFailed);
}

TEST(RemoveFile, RemovesFilesAndLinksButNotFolders) {
    TempFolder dir;
    writeAtomically(dir / "f", std::string_view("x"));
    fs::create_symlink(dir / "f", dir / "l");
    createFolders(dir / "d");
    // Removing the link must leave its target in place, which the next line checks.
    EXPECT_TRUE(removeFile(dir / "l"));
    EXPECT_TRUE(attributes(dir / "f").exists);
    EXPECT_TRUE(removeFile(dir / "f"));
    // A second removal returns false instead of throwing, so callers can tell "was not there" from
    // a real failure.
    EXPECT_FALSE(removeFile(dir / "f"));
    EXPECT_EQ(issueOf([&] { removeFile(dir / "d"); }), FileIssue::removeFailed);
}

TEST(CreateFolders, MakesMissingParentsOwnerOnlyAndAcceptsExisting) {
    TempFolder dir;
    const fs::path deep = dir / "a" / "b" / "c";
    createFolders(deep);
    createFolders(deep);
    // The empty last part leaves a trailing slash on the path, which must not count as another
    // folder to make.
    createFolders(dir / "a" / "b" / "c" / "");
    // The parent is checked as well as the deepest folder, since parents made on the way must not
    // get wider permissions.
    EXPECT_EQ(modeOf(dir / "a"), 0700u);
    EXPECT_EQ(modeOf(deep), 0700u);

    writeAtomically(dir / "plain", std::string_view("x"));
    // A plain file blocks the path here as a parent and on the next line as the final name.
    // Neither may be accepted as an existing folder.
    EXPECT_EQ(issueOf([&] { createFolders(dir / "plain" / "sub"); }), FileIssue::folderFailed);
    EXPECT_EQ(issueOf([&] { createFolders(dir / "plain"); }), FileIssue::folderFailed);
}
