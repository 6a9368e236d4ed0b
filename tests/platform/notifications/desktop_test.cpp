/*
 * Tests the desktop notifier against a real message bus. The test starts its own dbus-daemon on a
 * socket in a temporary folder, and a small server on that bus takes the place of the desktop's
 * notification service. A notification travels from the notifier over the bus to the server, whose
 * signal comes back as a click. The bus has to be up before the server, and the server must own
 * its name before the notifier connects. Results cross threads, so the test polls for them with a
 * time limit.
 */
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <systemd/sd-bus.h>

#include "../files/temp_folder.hpp"
#include "platform/notifications/desktop_notifier.hpp"

// POSIX leaves this declaration to the program; it passes the test's environment on to the daemon.
extern char** environ;

namespace brindlery::platform::notifications {
namespace {

using namespace std::chrono_literals;

// Polls every 10 ms for about 5 seconds, then checks one last time. The condition is called afresh
// in each round, so it may also act, as the repeated click below does.
template <class F>
bool eventually(F done) {
    for (int i = 0; i < 500; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return done();
}

// A private bus, and a notification server on it playing the desktop's.
struct LocalBus {
    TempFolder tmp;
    // Built from the folder, which must therefore stay declared before it.
    std::string address = "unix:path=" + (tmp / "bus").string();
    pid_t daemon = -1;

    LocalBus() {
        std::string config = (tmp / "bus.conf").string();
        FILE* f = std::fopen(config.c_str(), "w");
        // The policy lets any client own any name, which the server needs to take the notification
        // service's name.
        std::fprintf(f,
            "<busconfig><type>session</type><listen>%s</listen><auth>EXTERNAL</auth>"
            "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>",
            address.c_str());
        std::fclose(f);
        std::string arg = "--config-file=" + config;
        // With --nofork the daemon keeps the process id that was spawned, so the destructor
        // signals and reaps the right process.
        char* argv[] = {const_cast<char*>("dbus-daemon"), arg.data(), const_cast<char*>("--nofork"), nullptr};
        if (posix_spawnp(&daemon, "dbus-daemon", nullptr, nullptr, argv, environ) != 0) daemon = -1;
        // A successful spawn does not mean the bus is listening yet, so wait for its socket to
        // appear.
        if (daemon > 0) eventually([&] { return std::filesystem::exists(tmp / "bus"); });
    }
    ~LocalBus() {
        // Waiting for the exit avoids a zombie and lets the daemon finish before the folder is
        // removed, since members are destroyed after this body.
        if (daemon > 0) {
            ::kill(daemon, SIGTERM);
            ::waitpid(daemon, nullptr, 0);
        }
    }
};

// The connection belongs to one thread at a time: start uses it before the thread exists, then the
// thread does, then the destructor once it has joined. The test itself touches only the atomic
// flags and, under the mutex, the two lists.
struct Server {
    sd_bus* bus = nullptr;
    sd_bus_slot* slot = nullptr;
    std::mutex mutex;
    std::vector<std::string> summaries;
    std::vector<std::string> actions;
    std::atomic<bool> stop{false};
    std::atomic<bool> emit{false};
    std::thread thread;

    static int notify(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* s = static_cast<Server*>(userdata);
        const char *app, *icon, *summary, *body;
        std::uint32_t replaces;
        // Reads the arguments up to the list of actions and leaves the hints and timeout unread.
        // The strings point into the message, so they are copied before the handler returns.
        sd_bus_message_read(m, "susss", &app, &replaces, &icon, &summary, &body);
        std::vector<std::string> acts;
        sd_bus_message_enter_container(m, 'a', "s");
        const char* a;
        while (sd_bus_message_read(m, "s", &a) > 0) acts.push_back(a);
        sd_bus_message_exit_container(m);
        {
            std::lock_guard lock(s->mutex);
            s->summaries.push_back(summary);
            s->actions = acts;
        }
        // The fixed id 7 must match the one in the signal below, or the notifier could not link
        // the click to its notification.
        return sd_bus_reply_method_return(m, "u", 7u);
    }

    bool start(const std::string& address) {
        // Static because the bus keeps using the table after start returns.
        static const sd_bus_vtable vtable[] = {
            SD_BUS_VTABLE_START(0),
            SD_BUS_METHOD("Notify", "susssasa{sv}i", "u", notify, SD_BUS_VTABLE_UNPRIVILEGED),
            SD_BUS_SIGNAL("ActionInvoked", "us", 0),
            SD_BUS_VTABLE_END,
        };
        if (sd_bus_new(&bus) < 0 || sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
            sd_bus_start(bus) < 0)
            return false;
        // The object is registered before the name is requested, so whoever sees the name can
        // already call Notify.
        if (sd_bus_add_object_vtable(bus, &slot, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", vtable, this) < 0)
            return false;
        if (sd_bus_request_name(bus, "org.freedesktop.Notifications", 0) < 0) return false;
        thread = std::thread([this] {
            while (!stop) {
                // Clears the flag while reading it, so one request sends one signal.
                if (emit.exchange(false))
                    sd_bus_emit_signal(bus, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                        "ActionInvoked", "us", 7u, "default");
                while (sd_bus_process(bus, nullptr) > 0) {
                }
                // Waits at most 20 ms, which bounds how late a stop or a click request is noticed.
                sd_bus_wait(bus, 20000);
            }
        });
        return true;
    }
    ~Server() {
        stop = true;
        // The thread must be finished before the slot and the connection it uses are released.
        if (thread.joinable()) thread.join();
        sd_bus_slot_unref(slot);
        if (bus) sd_bus_flush_close_unref(bus);
    }
};

TEST(FreedesktopNotifier, ShowsOnTheBusAndReportsTheClick) {
    LocalBus local;
    // A machine without the daemon skips the test and does not fail it.
    if (local.daemon <= 0 || !std::filesystem::exists(local.tmp / "bus")) GTEST_SKIP() << "dbus-daemon indisponible";
    Server server;
    ASSERT_TRUE(server.start(local.address));

    auto notifier = FreedesktopNotifier::connect(local.address);
    ASSERT_NE(notifier, nullptr);
    std::atomic<std::uint64_t> clicked{0};
    notifier->setActivated([&](std::uint64_t key) { clicked = key; });
    // The key 42 is the caller's and the id 7 is the server's; the click comes back as 7 and has
    // to be reported as 42.
    notifier->show(42, "Ta tenue de demain", "Jean et pull", true);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(server.mutex);
        return !server.summaries.empty();
    }));
    {
        std::lock_guard lock(server.mutex);
        EXPECT_EQ(server.summaries[0], "Ta tenue de demain");
        ASSERT_FALSE(server.actions.empty());
        EXPECT_EQ(server.actions[0], "default");
    }
    // Clicked until the notifier has the server's id from the reply.
    EXPECT_TRUE(eventually([&] {
        server.emit = true;
        return clicked == 42;
    }));
}

TEST(FreedesktopNotifier, NoBusMeansNoNotifier) {
    TempFolder tmp;
    EXPECT_EQ(FreedesktopNotifier::connect("unix:path=" + (tmp / "none").string()), nullptr);
}

}  // namespace
}  // namespace brindlery::platform::notifications
