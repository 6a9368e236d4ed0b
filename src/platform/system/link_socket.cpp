/*
 * Passes links between two processes of the same user over a Unix stream socket, one line each way
 * per connection. The listener prepares and binds the socket in its constructor, then serves
 * connections one at a time on its own thread until the destructor wakes and joins it. The sender
 * checks the link, connects, checks who is at the other end, writes the line and waits for the
 * answer. Both ends use the same line reader and writer, which count towards a fixed deadline
 * instead of restarting the clock with each chunk.
 */
#include "platform/system/link_socket.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/base/error.hpp"
#include "platform/system/links.hpp"
#include "platform/system/system_issue.hpp"

namespace brindlery::platform::system {

namespace {

constexpr const char* socketName = "links";

[[noreturn]] void fail(SystemIssue issue, int err) { throw Error<SystemIssue>(issue, std::strerror(err)); }

// Owns one descriptor, with -1 for none. Declaring the moves removes the copies, so two objects do
// not close the same number.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            fd = o.fd;
            o.fd = -1;
        }
        return *this;
    }
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The path must fit with its terminating zero: where sun_path has 108 bytes, as on Linux, 107
// bytes pass and 108 give nullopt.
std::optional<sockaddr_un> addressOf(const std::filesystem::path& path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string s = path.string();
    if (s.size() >= sizeof(a.sun_path)) return std::nullopt;
    std::memcpy(a.sun_path, s.c_str(), s.size() + 1);
    return a;
}

// The kernel reports the peer's user, so nothing the peer sends can change the answer. A failed
// query counts as a stranger.
bool peerIsUs(int fd) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::geteuid();
}

std::chrono::milliseconds remaining(std::chrono::steady_clock::time_point end) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // poll takes a negative time-out as "wait for ever", so a deadline missed by 5 ms must give 0,
    // not -5.
    return std::max(left, std::chrono::milliseconds(0));
}

// Waits for `events` on fd until `end`; false on time-out or error.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point end) {
    for (;;) {
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, static_cast<int>(remaining(end).count()));
        // This also covers a hang-up or an error on fd; the send or recv that follows finds out
        // which.
        if (r > 0) return true;
        if (r == 0) return false;
        // After a signal the loop polls again with the time that is left, not the full time.
        if (errno != EINTR) return false;
    }
}

bool writeAll(int fd, std::string_view bytes, std::chrono::steady_clock::time_point end) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL a peer that has closed would raise SIGPIPE, which by default ends
        // the process. MSG_DONTWAIT leaves the waiting to waitFor, which knows the deadline.
        ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, end)) continue;
        return false;
    }
    return true;
}

// Reads up to the first "\n" (not kept). nullopt when the peer stops, times out or sends more than `cap`
// bytes before it; `tooLong` tells the last case apart.
std::optional<std::string> readLine(int fd, std::size_t cap, std::chrono::steady_clock::time_point end, bool& tooLong) {
    std::string line;
    char buf[4096];
    tooLong = false;
    for (;;) {
        if (!waitFor(fd, POLLIN, end)) return std::nullopt;
        ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // Zero means that the peer closed before sending a newline; the part already read is
        // discarded.
        if (n <= 0) return std::nullopt;
        std::string_view got(buf, static_cast<std::size_t>(n));
        if (auto nl = got.find('\n'); nl != std::string_view::npos) {
            // The newline does not count towards the cap. With a cap of 64 and 60 bytes held, a
            // newline at index 4 still passes and one at index 5 does not. Bytes after the newline
            // are ignored.
            if (line.size() + nl > cap) {
                tooLong = true;
                return std::nullopt;
            }
            line.append(got.substr(0, nl));
            return line;
        }
        // Measured before appending, so the stored line does not grow beyond the cap.
        if (line.size() + got.size() > cap) {
            tooLong = true;
            return std::nullopt;
        }
        line.append(got);
    }
}

// Makes the folder ours and private: created 0700, and an existing one must be a real folder we own.
void prepareFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) fail(SystemIssue::channelFailed, errno);
    struct stat st{};
    // lstat does not follow a symbolic link, so a link placed at this path fails the folder test
    // below, even if it points to a real folder.
    if (::lstat(folder.c_str(), &st) != 0) fail(SystemIssue::channelFailed, errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) fail(SystemIssue::channelFailed, EPERM);
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) fail(SystemIssue::channelFailed, errno);
}

}  // namespace

Environment processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        // The copy adds the terminating zero that getenv needs and a string_view may lack.
        const char* v = std::getenv(std::string(name).c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    };
}

std::filesystem::path linkFolder(const Environment& environment) {
    auto dir = environment("XDG_RUNTIME_DIR");
    if (!dir || dir->empty() || (*dir)[0] != '/') throw Error<SystemIssue>(SystemIssue::noRuntimeFolder);
    return std::filesystem::path(*dir) / "brindlery";
}

// What the serving thread works on. The constructor fills it before the thread starts and the
// destructor joins before it is freed, so the fields need no lock.
struct LinkListener::Core {
    std::filesystem::path path;
    std::vector<std::string> schemes;
    std::function<void(std::string)> deliver;
    std::chrono::milliseconds readTimeout{};
    Fd listening;
    Fd wake;
    ino_t inode = 0;
    std::thread thread;

    void serveOne(int fd) {
        if (!peerIsUs(fd)) return;
        // One deadline covers both reading the link and writing the answer.
        const auto end = std::chrono::steady_clock::now() + readTimeout;
        bool tooLong = false;
        auto line = readLine(fd, maxLinkBytes, end, tooLong);
        if (!line) {
            if (tooLong) writeAll(fd, "refused\n", end);
            return;
        }
        try {
            // Checked here, before the hand-over, because the sender is still connected and can be
            // told of a refusal.
            checkLink(*line, schemes);
        } catch (const Error<SystemIssue>&) {
            writeAll(fd, "refused\n", end);
            return;
        }
        // Runs on the serving thread, so the next connection waits until it returns. The "ok"
        // confirms the hand-over, not that the link has been acted on.
        deliver(std::move(*line));
        writeAll(fd, "ok\n", end);
    }

    void run() {
        for (;;) {
            // The poll has no time limit; writing to the wake descriptor is what ends the loop. It
            // is tested first, so connections still pending at shutdown are not served.
            pollfd fds[2] = {{listening.fd, POLLIN, 0}, {wake.fd, POLLIN, 0}};
            int r = ::poll(fds, 2, -1);
            if (r < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents != 0) return;
            if (fds[0].revents & POLLIN) {
                Fd peer(::accept4(listening.fd, nullptr, nullptr, SOCK_CLOEXEC));
                if (peer.fd >= 0) serveOne(peer.fd);
            }
        }
    }
};

LinkListener::LinkListener(std::filesystem::path folder, std::span<const std::string> schemes,
    std::function<void(std::string)> deliver, std::chrono::milliseconds readTimeout)
    : core_(std::make_unique<Core>()) {
    core_->path = folder / socketName;
    core_->schemes.assign(schemes.begin(), schemes.end());
    core_->deliver = std::move(deliver);
    core_->readTimeout = readTimeout;

    prepareFolder(folder);
    auto address = addressOf(core_->path);
    if (!address) fail(SystemIssue::channelFailed, ENAMETOOLONG);

    // A socket left by a program that ended is removed; one that answers belongs to a running one.
    struct stat st{};
    if (::lstat(core_->path.c_str(), &st) == 0) {
        // Only a socket may be replaced; a file of another kind at this path is left alone.
        if (!S_ISSOCK(st.st_mode)) fail(SystemIssue::channelFailed, EEXIST);
        Fd probe(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (probe.fd >= 0 && ::connect(probe.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0)
            throw Error<SystemIssue>(SystemIssue::alreadyRunning);
        ::unlink(core_->path.c_str());
    }

    core_->listening = Fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (core_->listening.fd < 0) fail(SystemIssue::channelFailed, errno);
    // bind creates the socket file and fails if the path exists, which is why a stale one is
    // removed first.
    if (::bind(core_->listening.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0)
        fail(SystemIssue::channelFailed, errno);
    // The mode is narrowed before listen: until then connections are refused, so nobody gets in
    // under the wider mode that bind may have left.
    if (::chmod(core_->path.c_str(), 0600) != 0 || ::listen(core_->listening.fd, 16) != 0 ||
        ::lstat(core_->path.c_str(), &st) != 0) {
        // Saved first, because unlink may overwrite errno. The destructor does not run when the
        // constructor throws, so the socket file has to be removed here.
        int err = errno;
        ::unlink(core_->path.c_str());
        fail(SystemIssue::channelFailed, err);
    }
    core_->inode = st.st_ino;
    core_->wake = Fd(::eventfd(0, EFD_CLOEXEC));
    if (core_->wake.fd < 0) {
        int err = errno;
        ::unlink(core_->path.c_str());
        fail(SystemIssue::channelFailed, err);
    }
    // Started last, when all fields are set. The raw pointer stays valid because the destructor
    // joins the thread.
    core_->thread = std::thread([core = core_.get()] { core->run(); });
}

// The write makes the wake descriptor readable, which ends the loop; the join then waits for a
// connection still being served.
LinkListener::~LinkListener() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(core_->wake.fd, &one, sizeof one);
    if (core_->thread.joinable()) core_->thread.join();
    // Remove the socket only if it is still the one bound here.
    struct stat st{};
    // The inode tells the socket bound here from one that another process has since put at the
    // same path.
    if (::lstat(core_->path.c_str(), &st) == 0 && st.st_ino == core_->inode) ::unlink(core_->path.c_str());
}

const std::filesystem::path& LinkListener::socketPath() const { return core_->path; }

void sendLink(const std::filesystem::path& folder, std::string_view url, std::span<const std::string> schemes,
    std::chrono::milliseconds timeout) {
    checkLink(url, schemes);
    auto address = addressOf(folder / socketName);
    if (!address) throw Error<SystemIssue>(SystemIssue::notRunning);
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.fd < 0) throw Error<SystemIssue>(SystemIssue::notRunning);
    if (::connect(fd.fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0)
        throw Error<SystemIssue>(SystemIssue::notRunning);
    // Only a program of this user may receive the link.
    if (!peerIsUs(fd.fd)) throw Error<SystemIssue>(SystemIssue::notRunning);
    const auto end = std::chrono::steady_clock::now() + timeout;
    // checkLink has refused control characters, so the link holds no newline and the one added
    // here is the only end of line.
    std::string line(url);
    line.push_back('\n');
    if (!writeAll(fd.fd, line, end)) throw Error<SystemIssue>(SystemIssue::notRunning);
    bool tooLong = false;
    // The expected answers are far shorter than 64 bytes. A longer one, a closed connection or a
    // time-out counts as notRunning.
    auto answer = readLine(fd.fd, 64, end, tooLong);
    if (!answer) throw Error<SystemIssue>(SystemIssue::notRunning);
    if (*answer != "ok") throw Error<SystemIssue>(SystemIssue::linkRefused);
}

}  // namespace brindlery::platform::system
