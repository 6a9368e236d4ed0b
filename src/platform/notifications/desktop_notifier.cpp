/*
 * Sends notifications over the session bus from one worker thread and reports clicks back by the
 * caller's key. show queues a job under the mutex and writes to an eventfd, which wakes the
 * worker's poll. The worker sends each job as an asynchronous Notify call; the reply ties the
 * server's id to the key, and a later ActionInvoked signal with that id finds the key and runs the
 * activated callback. The destructor sets the stop flag, wakes the worker and joins it before the
 * core is freed.
 */
#include "platform/notifications/desktop_notifier.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <systemd/sd-bus.h>

namespace brindlery::platform::notifications {

namespace {
constexpr const char* service = "org.freedesktop.Notifications";
constexpr const char* objectPath = "/org/freedesktop/Notifications";
constexpr const char* interface = "org.freedesktop.Notifications";
constexpr const char* appName = "Ulvar!";
}  // namespace

struct FreedesktopNotifier::Core {
    struct Job {
        std::uint64_t key;
        std::string title, body;
        bool sound;
    };
    // The context of one Notify call that awaits its reply. The calls map owns it under its own
    // address, so onReply can find the entry from the raw userdata pointer.
    struct Pending {
        Core* core;
        std::uint64_t key;
        sd_bus_slot* slot = nullptr;
    };

    sd_bus* bus = nullptr;
    sd_bus_slot* match = nullptr;
    int wake = -1;
    std::mutex mutex;
    std::deque<Job> jobs;
    bool stop = false;
    std::function<void(std::uint64_t)> activated;
    // Worker-only.
    std::map<std::uint32_t, std::uint64_t> keys;  // server's notification id → our key
    std::map<Pending*, std::unique_ptr<Pending>> calls;
    std::thread worker;

    // Runs once the worker has been joined, or without one when connect gave up early. Slots are
    // released before the bus they belong to.
    ~Core() {
        for (auto& [p, owned] : calls) sd_bus_slot_unref(owned->slot);
        sd_bus_slot_unref(match);
        if (bus) sd_bus_flush_close_unref(bus);
        if (wake >= 0) ::close(wake);
    }

    static int onReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* p = static_cast<Pending*>(userdata);
        Core* core = p->core;
        std::uint32_t id = 0;
        // An error reply links no id, but its entry in calls is still removed below.
        if (!sd_bus_message_is_method_error(m, nullptr) && sd_bus_message_read(m, "u", &id) >= 0 && id != 0)
            core->keys[id] = p->key;
        // Bounded: the server's ids of notifications never clicked are forgotten oldest first.
        while (core->keys.size() > 256) core->keys.erase(core->keys.begin());
        auto it = core->calls.find(p);
        if (it != core->calls.end()) {
            // sd-bus holds its own reference to the slot while the callback runs, so it can be
            // released here. After the erase, p no longer points to anything.
            sd_bus_slot_unref(it->second->slot);
            core->calls.erase(it);
        }
        return 0;
    }

    static int onAction(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* core = static_cast<Core*>(userdata);
        std::uint32_t id = 0;
        const char* action = nullptr;
        if (sd_bus_message_read(m, "us", &id, &action) < 0 || !action) return 0;
        if (std::string_view(action) != "default") return 0;
        auto it = core->keys.find(id);
        if (it == core->keys.end()) return 0;
        std::function<void(std::uint64_t)> call;
        {
            std::lock_guard lock(core->mutex);
            // Copied under the lock and called outside it, so the callback may itself use show or
            // setActivated without deadlocking on the mutex.
            call = core->activated;
        }
        if (call) call(it->second);
        return 0;
    }

    void send(const Job& job) {
        auto pending = std::make_unique<Pending>();
        pending->core = this;
        pending->key = job.key;
        sd_bus_message* msg = nullptr;
        int r = sd_bus_message_new_method_call(bus, &msg, service, objectPath, interface, "Notify");
        // The 0 is the id to replace, which asks the server for a new notification instead of an
        // update to an existing one.
        if (r >= 0) r = sd_bus_message_append(msg, "susss", appName, 0u, "", job.title.c_str(), job.body.c_str());
        // Actions travel as a flat list of key and label pairs, so one action takes two strings.
        // The key must match the one onAction compares with.
        if (r >= 0) r = sd_bus_message_append(msg, "as", 2, "default", "Ouvrir");
        if (r >= 0) {
            if (job.sound)
                r = sd_bus_message_append(msg, "a{sv}", 1, "sound-name", "s", "message-new-instant");
            else
                r = sd_bus_message_append(msg, "a{sv}", 1, "suppress-sound", "b", 1);
        }
        // An expiry of -1 leaves the display time to the server.
        if (r >= 0) r = sd_bus_message_append(msg, "i", -1);
        // The reply cannot overtake the emplace below, because replies are dispatched by
        // sd_bus_process on this same thread. If the call fails, pending is freed here with no
        // slot to release.
        if (r >= 0) r = sd_bus_call_async(bus, &pending->slot, msg, onReply, pending.get(), 0);
        sd_bus_message_unref(msg);
        // A failed call only loses the desktop copy: the banner in the shell still shows.
        if (r >= 0) {
            auto* raw = pending.get();
            calls.emplace(raw, std::move(pending));
        }
    }

    void run() {
        for (;;) {
            std::deque<Job> ready;
            {
                std::lock_guard lock(mutex);
                // Checked before the jobs are taken, so those still queued at a stop are dropped.
                // The swap keeps the lock short: sending happens without it, and show is not held
                // up.
                if (stop) return;
                ready.swap(jobs);
            }
            for (const auto& j : ready) send(j);
            while (sd_bus_process(bus, nullptr) > 0) {
            }
            pollfd fds[2] = {{sd_bus_get_fd(bus), static_cast<short>(sd_bus_get_events(bus)), 0}, {wake, POLLIN, 0}};
            std::uint64_t usec = 0;
            int timeout = -1;
            if (sd_bus_get_timeout(bus, &usec) >= 0 && usec != UINT64_MAX) {
                timespec ts{};
                clock_gettime(CLOCK_MONOTONIC, &ts);
                std::uint64_t now = static_cast<std::uint64_t>(ts.tv_sec) * 1000000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
                // usec is an absolute monotonic time. The wait is rounded up so that poll does not
                // wake just before it: 1500 µs left gives (1500 + 999) / 1000 = 2 ms. It is capped
                // at 1000 ms, and a time already past gives 0.
                timeout = usec > now ? static_cast<int>(std::min<std::uint64_t>((usec - now + 999) / 1000, 1000)) : 0;
            }
            if (::poll(fds, 2, timeout) < 0 && errno != EINTR) return;
            if (fds[1].revents & POLLIN) {
                std::uint64_t n;
                // One read resets the eventfd's counter, so several writes merge into one wake.
                // Jobs are queued before the write, and the next pass takes them all.
                [[maybe_unused]] auto got = ::read(wake, &n, sizeof n);
            }
            if (fds[0].revents & (POLLHUP | POLLERR)) {
                while (sd_bus_process(bus, nullptr) > 0) {
                }
                if (!sd_bus_is_open(bus)) return;
            }
        }
    }
};

std::unique_ptr<FreedesktopNotifier> FreedesktopNotifier::connect(std::optional<std::string> address) {
    auto core = std::make_unique<Core>();
    int r;
    if (address) {
        r = sd_bus_new(&core->bus);
        if (r >= 0) r = sd_bus_set_address(core->bus, address->c_str());
        if (r >= 0) r = sd_bus_set_bus_client(core->bus, 1);
        if (r >= 0) r = sd_bus_start(core->bus);
    } else {
        r = sd_bus_open_user(&core->bus);
    }
    if (r < 0) return nullptr;
    // Only the notification server itself may report a click.
    r = sd_bus_match_signal(core->bus, &core->match, service, objectPath, interface, "ActionInvoked", Core::onAction, core.get());
    if (r < 0) return nullptr;
    core->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (core->wake < 0) return nullptr;
    auto* raw = core.get();
    // Started last, because the worker uses bus and wake without a lock. The raw pointer stays
    // good when core is moved, as only its ownership changes hands.
    core->worker = std::thread([raw] { raw->run(); });
    return std::unique_ptr<FreedesktopNotifier>(new FreedesktopNotifier(std::move(core)));
}

FreedesktopNotifier::FreedesktopNotifier(std::unique_ptr<Core> core) : core_(std::move(core)) {}

FreedesktopNotifier::~FreedesktopNotifier() {
    {
        std::lock_guard lock(core_->mutex);
        core_->stop = true;
    }
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(core_->wake, &one, sizeof one);
    if (core_->worker.joinable()) core_->worker.join();
}

void FreedesktopNotifier::show(std::uint64_t key, const std::string& title, const std::string& body, bool sound) {
    {
        std::lock_guard lock(core_->mutex);
        core_->jobs.push_back({key, title, body, sound});
    }
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(core_->wake, &one, sizeof one);
}

void FreedesktopNotifier::setActivated(std::function<void(std::uint64_t)> activated) {
    // A click being handled may already have copied the earlier callback, which can then still run
    // after this returns.
    std::lock_guard lock(core_->mutex);
    core_->activated = std::move(activated);
}

}  // namespace brindlery::platform::notifications
