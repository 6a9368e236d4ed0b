/*
 * Serves events from the .ics files of one folder and tells subscribers when that folder changes.
 * Access rests on a stored grant and on the folder being readable now; a read lists the files and
 * passes each one's text to readIcs, keeping nothing between calls. Watching begins with the first
 * subscription: a thread waits on inotify and hands each signal to the poster, and the callbacks
 * run from there. The thread does not touch the callbacks or the watch number itself, which is why
 * they need no lock.
 */
#include "platform/calendar/ics_calendar_store.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/calendar/ics.hpp"
#include "platform/dates/time_zone.hpp"

namespace brindlery::platform::calendar {

namespace fs = std::filesystem;

// Owns the inotify descriptors, the thread that waits on them and the subscribers. It must be held
// by a shared_ptr, since start() takes a weak pointer to itself for the posted signals.
struct IcsCalendarStore::Watcher : std::enable_shared_from_this<Watcher> {
    Watcher(fs::path folder, Poster poster) : folder(std::move(folder)), poster(std::move(poster)) {}

    ~Watcher() { stop(); }

    // Main thread. Starts the thread once; adds the folder's watch when it is not in place yet.
    void start() {
        if (inotifyFd < 0) {
            inotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
            stopFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            if (inotifyFd < 0 || stopFd < 0) {
                closeFds();
                return;
            }
        }
        // Adding the watch fails while the folder does not exist. The thread runs all the same,
        // and a later start() tries again.
        if (watch < 0) {
            watch = ::inotify_add_watch(inotifyFd, folder.c_str(),
                                        IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CREATE |
                                            IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        }
        if (!thread.joinable()) {
            std::weak_ptr<Watcher> weak = weak_from_this();
            thread = std::thread([this, weak] { loop(weak); });
        }
    }

    void stop() {
        if (thread.joinable()) {
            const std::uint64_t one = 1;
            [[maybe_unused]] auto ignored = ::write(stopFd, &one, sizeof one);
            // The write wakes the thread from poll. The join must come before the descriptors are
            // closed, or the thread could still be using them.
            thread.join();
        }
        closeFds();
    }

    void closeFds() {
        if (inotifyFd >= 0) ::close(inotifyFd);
        if (stopFd >= 0) ::close(stopFd);
        // Resetting to -1 lets stop() run twice, from the store's destructor and from the
        // watcher's own.
        inotifyFd = stopFd = watch = -1;
    }

    void loop(std::weak_ptr<Watcher> weak) {
        std::array<pollfd, 2> fds{pollfd{inotifyFd, POLLIN, 0}, pollfd{stopFd, POLLIN, 0}};
        // The kernel writes inotify_event records into this buffer, and they are read in place,
        // hence the alignment.
        alignas(inotify_event) std::array<char, 4096> buffer;
        for (;;) {
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents != 0) return;
            bool lostFolder = false;
            // Reads until the non-blocking descriptor is empty, so a burst of changes gives one
            // signal and not one for each record.
            for (;;) {
                const auto n = ::read(inotifyFd, buffer.data(), buffer.size());
                if (n <= 0) break;
                for (ssize_t at = 0; at < n;) {
                    const auto* ev = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                    if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) lostFolder = true;
                    // Records vary in size: a fixed head, then ev->len bytes of name.
                    at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
                }
            }
            // The posted function may run after the watcher is gone, so it holds only a weak
            // pointer and does nothing then.
            poster([weak, lostFolder] {
                if (auto self = weak.lock()) {
                    // the watch ended with the folder; the next grant adds it again
                    if (lostFolder) self->watch = -1;
                    self->deliver();
                }
            });
        }
    }

    // Main thread.
    void deliver() {
        // Callbacks may subscribe or unsubscribe while this runs. The copy keeps the loop valid,
        // and its shared pointers keep a function alive even when it removes itself; one removed
        // by an earlier callback is skipped.
        const auto copy = callbacks;
        for (const auto& [id, cb] : copy) {
            if (callbacks.count(id) != 0) (*cb)();
        }
    }

    fs::path folder;
    Poster poster;
    int inotifyFd = -1;
    int stopFd = -1;
    int watch = -1;
    std::thread thread;
    // Numbers only go up, so a removed subscriber's number is not taken over by a new one.
    std::uint64_t next = 1;
    std::map<std::uint64_t, std::shared_ptr<std::function<void()>>> callbacks;
};

fs::path IcsCalendarStore::defaultFolder(const files::AppFolders& folders) { return folders.root / "Calendars"; }

IcsCalendarStore::Options IcsCalendarStore::options(const defaults::UserDefaults& defaults, const fs::path& fallback) {
    Options o;
    const auto folder = defaults.get<std::string>(folderKey).valueOr("");
    // A relative path would depend on the working directory, so a setting such as "cal/work" gives
    // the fallback.
    o.folder = !folder.empty() && fs::path(folder).is_absolute() ? fs::path(folder) : fallback;
    o.userAddresses = defaults.get<defaults::StringArray>(addressesKey).valueOr({});
    o.granted = defaults.get<bool>(accessKey).valueOr(false);
    return o;
}

IcsCalendarStore::IcsCalendarStore(Options options, defaults::UserDefaults* defaults, Poster poster)
    : folder_(std::move(options.folder)),
      addresses_(std::move(options.userAddresses)),
      defaults_(defaults),
      poster_(std::move(poster)),
      granted_(options.granted) {}

IcsCalendarStore::~IcsCalendarStore() {
    // Ends the thread now, even if a delivery still under way holds the watcher and delays its
    // destructor.
    if (watcher_) watcher_->stop();
}

bool IcsCalendarStore::folderReadable() const {
    std::error_code ec;
    // Read permission lets the folder be listed, execute permission lets its files be opened.
    return fs::is_directory(folder_, ec) && ::access(folder_.c_str(), R_OK | X_OK) == 0;
}

AuthorizationStatus IcsCalendarStore::authorizationStatus() const {
    if (!granted_.load()) return AuthorizationStatus::notDetermined;
    // Denied is not final: once the folder can be read again, the next call reports full access
    // without a new request.
    return folderReadable() ? AuthorizationStatus::fullAccess : AuthorizationStatus::denied;
}

runtime::Task<bool> IcsCalendarStore::requestFullAccess() {
    std::error_code ec;
    // Only a folder made here has its permissions set to the owner alone; an existing one keeps
    // its own.
    if (!fs::exists(folder_, ec)) {
        fs::create_directories(folder_, ec);
        if (!ec) fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    // Checked before anything is recorded, so a refusal leaves the grant and the settings as they
    // were.
    if (!folderReadable()) co_return false;
    granted_ = true;
    if (defaults_ != nullptr) {
        try {
            defaults_->set(accessKey, true);
        } catch (const std::exception&) {
            // the grant holds for this run; it is asked again after a relaunch
        }
    }
    // The folder may have been missing when the first subscriber came; now the watch can be
    // placed.
    if (watcher_) watcher_->start();
    co_return true;
}

std::vector<Event> IcsCalendarStore::events(Date from, Date to) {
    std::vector<Event> out;
    if (authorizationStatus() != AuthorizationStatus::fullAccess || !(from < to)) return out;
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        const auto& path = it->path();
        auto ext = path.extension().string();
        // So "A.ICS" is taken too. std::tolower is undefined for negative values, hence the
        // unsigned char.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        std::error_code typeError;
        if (ext != ".ics" || !it->is_regular_file(typeError)) continue;
        files.push_back(path);
    }
    // Directory order is unspecified; sorting by path keeps the order of events the same from read
    // to read.
    std::sort(files.begin(), files.end());
    const auto zone = dates::deviceTimeZone();
    IcsReading reading;
    reading.userAddresses = addresses_;
    for (const auto& file : files) {
        std::error_code sizeError;
        const auto size = fs::file_size(file, sizeError);
        if (sizeError || size > maxFileBytes) continue;
        std::ifstream in(file, std::ios::binary);
        if (!in) continue;
        std::string text(static_cast<std::size_t>(size), '\0');
        in.read(text.data(), static_cast<std::streamsize>(size));
        // A file that shrank since its size was taken would leave NULs at the end, and readIcs
        // turns down any text holding one.
        text.resize(static_cast<std::size_t>(in.gcount()));
        auto events = readIcs(text, from, to, zone, reading);
        if (!events) continue;  // not a calendar: passed over
        std::move(events->begin(), events->end(), std::back_inserter(out));
    }
    return out;
}

runtime::Subscription IcsCalendarStore::subscribeChanges(std::function<void()> callback) {
    if (!watcher_) watcher_ = std::make_shared<Watcher>(folder_, poster_);
    watcher_->start();
    const auto id = watcher_->next++;
    watcher_->callbacks.emplace(id, std::make_shared<std::function<void()>>(std::move(callback)));
    // A subscription may outlive the store; the weak pointer then makes ending it do nothing.
    return runtime::Subscription([weak = std::weak_ptr<Watcher>(watcher_), id] {
        if (auto w = weak.lock()) w->callbacks.erase(id);
    });
}

}  // namespace brindlery::platform::calendar
