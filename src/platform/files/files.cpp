#include "platform/files/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fmt/format.h>

#include "platform/base/error.hpp"
#include "platform/files/file_issue.hpp"

namespace brindlery::platform::files {
namespace {

namespace fs = std::filesystem;

std::string describe(int err) {
    char buffer[256];
    // GNU strerror_r: returns a pointer that may or may not be `buffer`.
    return ::strerror_r(err, buffer, sizeof buffer);
}

[[noreturn]] void fail(FileIssue issue, int err) { throw Error<FileIssue>(issue, describe(err)); }

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports the close's own error, which can be the first sign of a failed write.
    int close() {
        int err = 0;
        if (fd_ >= 0 && ::close(fd_) != 0 && errno != EINTR) err = errno;
        fd_ = -1;
        return err;
    }

private:
    int fd_;
};

fs::path folderOf(const fs::path& target) {
    fs::path parent = target.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

std::string randomSuffix() {
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value)) {
        // Unpredictability is not needed here, only a name unlikely to be taken; O_EXCL does the rest.
        static std::uint64_t counter = 0;
        value = (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter ^
                static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return fmt::format("{:016x}", value);
}

void writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(FileIssue::writeFailed, errno);
        }
        if (n == 0) fail(FileIssue::writeFailed, EIO);
        done += static_cast<std::size_t>(n);
    }
}

void syncDescriptor(int fd, FileIssue issue) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        fail(issue, errno);
    }
}

void syncFolder(const fs::path& folder) {
    Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) fail(FileIssue::writeFailed, errno);
    while (::fsync(fd.get()) != 0) {
        if (errno == EINTR) continue;
        // Some file systems cannot flush a folder; the rename is then as durable as they allow.
        if (errno == EINVAL || errno == ENOTSUP) return;
        fail(FileIssue::writeFailed, errno);
    }
}

// A fully written and flushed temporary file beside the target. Removed on destruction unless
// released after it has been renamed away.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& folder, std::span<const std::uint8_t> bytes) {
        int raw = -1;
        for (int attempt = 0; attempt < 32 && raw < 0; ++attempt) {
            path_ = folder / (".brindlery-" + randomSuffix() + ".tmp");
            raw = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (raw < 0 && errno != EEXIST) fail(FileIssue::writeFailed, errno);
        }
        if (raw < 0) fail(FileIssue::writeFailed, EEXIST);
        Descriptor fd(raw);
        try {
            writeAll(fd.get(), bytes);
            syncDescriptor(fd.get(), FileIssue::writeFailed);
            if (int err = fd.close()) fail(FileIssue::writeFailed, err);
        } catch (...) {
            fd.close();
            ::unlink(path_.c_str());
            throw;
        }
        owned_ = true;
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() {
        if (owned_) ::unlink(path_.c_str());
    }
    const fs::path& path() const { return path_; }
    void release() { owned_ = false; }

private:
    fs::path path_;
    bool owned_ = false;
};

std::chrono::system_clock::time_point timeOf(const struct timespec& ts) {
    auto since = std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

std::span<const std::uint8_t> spanOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

void writeAtomically(const fs::path& target, std::span<const std::uint8_t> bytes) {
    const fs::path folder = folderOf(target);
    TemporaryFile temporary(folder, bytes);
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) fail(FileIssue::writeFailed, errno);
    temporary.release();
    syncFolder(folder);
}

void writeAtomically(const fs::path& target, std::string_view text) { writeAtomically(target, spanOf(text)); }

void createExclusively(const fs::path& target, std::span<const std::uint8_t> bytes) {
    const fs::path folder = folderOf(target);
    TemporaryFile temporary(folder, bytes);
    // link() never replaces an existing name, so a file that appeared meanwhile is kept as it is.
    if (::link(temporary.path().c_str(), target.c_str()) != 0) {
        if (errno == EEXIST) throw Error<FileIssue>(FileIssue::exists);
        fail(FileIssue::writeFailed, errno);
    }
    // The temporary name goes away with the guard; the final name holds the data.
    syncFolder(folder);
}

void createExclusively(const fs::path& target, std::string_view text) { createExclusively(target, spanOf(text)); }

Bytes readDescriptor(int fd, std::size_t maxBytes) {
    // One byte past the cap is enough to tell "exactly the cap" from "too large".
    const std::size_t limit = maxBytes == std::numeric_limits<std::size_t>::max() ? maxBytes : maxBytes + 1;
    std::size_t chunk = 64 * 1024;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) {
        // Read a regular file in one call when it can be; a file that grows meanwhile still works.
        chunk = std::max(chunk, static_cast<std::size_t>(std::min<std::uint64_t>(
                                    static_cast<std::uint64_t>(st.st_size) + 1, limit)));
    }
    Bytes out;
    while (out.size() < limit) {
        const std::size_t have = out.size();
        const std::size_t want = std::min(chunk, limit - have);
        out.resize(have + want);
        ssize_t n = ::read(fd, out.data() + have, want);
        if (n < 0) {
            int err = errno;
            out.resize(have);
            if (err == EINTR) continue;
            fail(FileIssue::readFailed, err);
        }
        out.resize(have + static_cast<std::size_t>(n));
        if (n == 0) break;
    }
    if (out.size() > maxBytes) throw Error<FileIssue>(FileIssue::tooLarge);
    return out;
}

Bytes readFile(const fs::path& path, std::size_t maxBytes) {
    // O_NONBLOCK keeps a FIFO from blocking the open; a regular file ignores it.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) throw Error<FileIssue>(FileIssue::notFound);
        fail(FileIssue::readFailed, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) fail(FileIssue::readFailed, errno);
    if (!S_ISREG(st.st_mode)) throw Error<FileIssue>(FileIssue::notRegular);
    return readDescriptor(fd.get(), maxBytes);
}

Attributes attributes(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};
        fail(FileIssue::readFailed, errno);
    }
    Attributes a;
    a.exists = true;
    a.isRegular = S_ISREG(st.st_mode);
    a.isDirectory = S_ISDIR(st.st_mode);
    a.isSymlink = S_ISLNK(st.st_mode);
    a.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    a.modified = timeOf(st.st_mtim);
    return a;
}

std::vector<std::string> listFolder(const fs::path& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        if (errno == ENOENT) throw Error<FileIssue>(FileIssue::notFound);
        fail(FileIssue::folderFailed, errno);
    }
    std::vector<std::string> names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (entry == nullptr) break;
        std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    const int err = errno;
    ::closedir(dir);
    if (err != 0) fail(FileIssue::folderFailed, err);
    std::sort(names.begin(), names.end());
    return names;
}

bool removeFile(const fs::path& path) {
    if (::unlink(path.c_str()) == 0) return true;
    if (errno == ENOENT) return false;
    fail(FileIssue::removeFailed, errno);
}

void createFolders(const fs::path& folder) {
    fs::path current;
    for (const fs::path& part : folder) {
        if (part.empty()) continue;
        current /= part;
        if (::mkdir(current.c_str(), 0700) == 0) continue;
        const int err = errno;
        struct stat st {};
        if (err == EEXIST) {
            if (::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
            fail(FileIssue::folderFailed, ENOTDIR);
        }
        // A parent we may not write to but that already holds the folder is fine (e.g. "/home").
        if (::stat(current.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        fail(FileIssue::folderFailed, err);
    }
}

}  // namespace brindlery::platform::files
