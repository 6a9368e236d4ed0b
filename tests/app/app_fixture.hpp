/*
 * Sets up a BrindleryApp inside a ui::Probe on a manual runtime, so tests move time and rendering
 * by hand. start() builds the store, the weather service, the app and the probe in that order,
 * each later one holding references to earlier ones, and the destructor releases them in reverse.
 * The recording neighbours write to one shared CallLog, which lets a test check the order of calls
 * across different services. Preferences and location jobs are posted to the same runtime, so
 * their effects show up only once it is pumped.
 */
#pragma once
// The entry on a manual runtime: a temporary data folder, the Zurich zone, "now" on the runtime's
// virtual wall clock, a scripted forecast source and neighbours that record what they are told.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/brindlery_app.hpp"
#include "platform/dates/time_zone.hpp"
#include "platform/location/fake_location.hpp"
#include "ui/probe.hpp"

namespace brindlery::app::testing {

namespace rtm = platform::runtime;
namespace dates = platform::dates;

// Every call the neighbours receive, in order.
struct CallLog {
    std::vector<std::string> calls;
    // Matches the whole string, so an entry that carries a URL is counted only when the URL is
    // given too.
    std::size_t count(const std::string& c) const {
        std::size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& x : calls) n += x == c;
        return n;
    }
};

// Tests change signedIn and pending directly and the app reads them through the interface. No
// observer fires on such a change, so a test has to ask for a render itself.
struct RecordingAccount final : AccountService {
    explicit RecordingAccount(CallLog& log) : log(log) {}
    bool isSignedIn() const override { return signedIn; }
    std::optional<std::string> pendingEmail() const override { return pending; }
    void receive(const std::string& url) override { log.calls.push_back("account.receive " + url); }
    void refreshIfNeeded() override { log.calls.push_back("account.refresh"); }
    ui::Node welcome(std::function<void()> finish) override {
        // The app's callback lives in the button, so tapping "Continuer sans compte" is what runs
        // it.
        return ui::VStack({ui::Text("Bienvenue"), ui::Button("Continuer sans compte", std::move(finish))});
    }
    // Held by reference: the log must outlive the recorder, which is why the fixtures declare it
    // first.
    CallLog& log;
    bool signedIn = false;
    std::optional<std::string> pending;
};

struct RecordingCircle final : CircleService {
    explicit RecordingCircle(CallLog& log) : log(log) {}
    void run() override { log.calls.push_back("circle.run"); }
    CallLog& log;
};

struct RecordingPlanning final : PlanningHooks {
    explicit RecordingPlanning(CallLog& log) : log(log) {}
    void attach(model::Dressing&, weather::WeatherService&) override { log.calls.push_back("planning.attach"); }
    void refresh() override { log.calls.push_back("planning.refresh"); }
    CallLog& log;
};

struct RecordingDiscovery final : DiscoveryHooks {
    explicit RecordingDiscovery(CallLog& log) : log(log) {}
    void attach(model::Dressing&) override { log.calls.push_back("discovery.attach"); }
    void foreground() override { log.calls.push_back("discovery.foreground"); }
    void leaving() override { log.calls.push_back("discovery.leaving"); }
    // The task is dropped without being completed; only the call is logged.
    void processBackground(std::shared_ptr<platform::tasks::BackgroundTask>) override {
        log.calls.push_back("discovery.process");
    }
    CallLog& log;
};

struct RecordingShortcuts final : ShortcutReceiver {
    explicit RecordingShortcuts(CallLog& log) : log(log) {}
    void receive(const std::string& url) override { log.calls.push_back("shortcuts.receive " + url); }
    CallLog& log;
};

// mkdtemp overwrites the six X characters in place, so it needs the writable buffer of a non-const
// string. Afterwards the pattern is the path of the new folder, and a failure throws instead of
// returning a path that does not exist.
inline std::filesystem::path temporaryFolder(const char* stem) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return pattern;
}

// app, probe and weather are null until start() runs. Preferences, the account's state, the plan,
// the screens and the store can be set before that call, and the entry then finds them at
// start-up.
class AppTest : public ::testing::Test {
protected:
    AppTest()
        : folder(temporaryFolder("app")),
          rt(options()),
          zone(dates::TimeZone::named("Europe/Zurich")),
          scopedZone(zone),
          clockHook([this] { return dates::Date::fromTimePoint(rt.clock().wallNow()); }),
          defaults(folder / "defaults.json", [this](auto job) { rt.post(std::move(job)); }),
          locations([this](auto job) { rt.post(std::move(job)); }),
          account(log), circle(log), planning(log), discovery(log), shortcuts(log) {}

    // The probe refers to the app and the app to the weather service and the store, so they go in
    // that order. Jobs still queued then run while the runtime, the preferences and the folder
    // exist, and the folder is deleted last.
    ~AppTest() override {
        probe.reset();
        app.reset();
        weather.reset();
        dressing.reset();
        rt.runUntilIdle();
        // With an error code, remove_all reports a failed deletion through it; a filesystem error
        // thrown out of a destructor would end the test program.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Static because the constructor calls it while the members are still being built. The start
    // value is 06:00 UTC, and Zurich is two hours ahead in June.
    static rtm::RuntimeOptions options() {
        auto o = rtm::RuntimeOptions::manualMode();
        // Tuesday 2025-06-10, 08:00 in Zurich.
        o.wallStart = rtm::WallTime(std::chrono::seconds(1749535200));
        return o;
    }

    dates::Date now() { return dates::Date::fromTimePoint(rt.clock().wallNow()); }

    // Starts the entry; `withNeighbours` false leaves every neighbour out, as the program does today.
    BrindleryApp& start(bool withNeighbours = true) {
        // A store the test has already put in place is kept, and so is the one from an earlier
        // start() in the same test.
        if (!dressing) dressing = std::make_unique<model::Dressing>(folder);
        weather = std::make_unique<weather::WeatherService>(
            rt, defaults,
            [this](weather::Place) -> rtm::Task<weather::Days> {
                // Counts fetches, not refresh requests, so tests can tell whether the service
                // really asked for a forecast.
                ++forecastCalls;
                weather::Days days;
                // Keys are dates written as yyyymmdd, here 20250610 to 20250616. Plain addition
                // works because the seven days stay within June; the range does not follow the
                // clock.
                for (int i = 0; i < 7; ++i) days[20250610 + i] = model::Forecast{10, 20, 5, 8, 0};
                co_return days;
            },
            locations.factory());
        Neighbours n;
        // The pointers are matched to the fields by position, so this order must follow the
        // declaration of Neighbours.
        if (withNeighbours) n = {&account, &circle, &planning, &discovery, &shortcuts};
        app = std::make_unique<BrindleryApp>(AppServices{rt, defaults, *dressing, *weather, plan, n, screens});
        probe = std::make_unique<ui::Probe>(*app, rt);
        // Lets the first render and the start-up work finish, so a test can check results straight
        // after start().
        probe->settle();
        return *app;
    }

    // The environment is edited in place, so the window is invalidated before settling to make the
    // app see the new phase.
    void setPhase(ui::ScenePhase phase) {
        probe->window().environment().scenePhase = phase;
        probe->window().invalidate();
        probe->settle();
    }

    // Members are built in declaration order, and several depend on it: scopedZone needs zone, the
    // clock hook and defaults use rt, defaults also needs folder, and the recorders bind to log.
    std::filesystem::path folder;
    rtm::Runtime rt;
    dates::TimeZone zone;
    dates::ScopedDeviceTimeZone scopedZone;
    dates::ScopedClockHook clockHook;
    platform::defaults::UserDefaults defaults;
    platform::location::FakeLocationService locations;
    CallLog log;
    RecordingAccount account;
    RecordingCircle circle;
    RecordingPlanning planning;
    RecordingDiscovery discovery;
    RecordingShortcuts shortcuts;
    OpenPlan plan;
    // The tab screens the entry is given; none by default.
    Screens screens;
    int forecastCalls = 0;
    std::unique_ptr<model::Dressing> dressing;
    std::unique_ptr<weather::WeatherService> weather;
    std::unique_ptr<BrindleryApp> app;
    std::unique_ptr<ui::Probe> probe;
};

}  // namespace brindlery::app::testing
