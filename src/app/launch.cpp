/*
 * Turns the command line into either a link sent to the running program or a full session served
 * to a browser. Arguments are parsed first, so a bad one ends the program before any folder or
 * store is created. A session builds its services in order in one function, later ones borrowing
 * earlier ones, so leaving it tears them down in reverse. A separate thread turns a stop signal
 * into a flag that the main loop checks, and a std::exception that escapes becomes one message and
 * exit status 1.
 */
#include "app/launch.hpp"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

#include "app/app_issue.hpp"
#include "app/brindlery_app.hpp"
#include "app/studio_delegate.hpp"
#include "app/version.hpp"
#include "model/dressing.hpp"
#include "model/photo_paths.hpp"
#include "planning/planning_service.hpp"
#include "platform/calendar/ics_calendar_store.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/app_folders.hpp"
#include "platform/location/geoclue_location.hpp"
#include "platform/notifications/desktop_notifier.hpp"
#include "platform/notifications/local_notification_center.hpp"
#include "platform/runtime/runtime.hpp"
#include "platform/system/link_inbox.hpp"
#include "platform/system/link_socket.hpp"
#include "platform/system/system_issue.hpp"
#include "platform/system/url_opener.hpp"
#include "platform/tasks/scheduler.hpp"
#include "shell/shell.hpp"
#include "ui/window.hpp"
#include "weather/open_meteo.hpp"
#include "weather/open_meteo_http.hpp"
#include "weather/weather_service.hpp"

namespace brindlery::app {

namespace sys = platform::system;
namespace rtm = platform::runtime;

namespace {

// "--name value" or "--name=value"; advances `i` past the value.
std::optional<std::string_view> valueOf(std::span<const std::string_view> args, std::size_t& i,
                                        std::string_view name) {
    // A result of nullopt leaves `i` alone, so the caller can try the next name on the same
    // argument. With "--port=80" the value is "80" and `i` stays; with "--port" then "80" it moves
    // on by one.
    const std::string_view arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size()) throw AppError(AppIssue::missingValue, std::string(name) + ".");
        return args[++i];
    }
    // The '=' check keeps a longer name from matching: "--portal" is not "--port". "--port=" gives
    // an empty value, not nullopt.
    if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=')
        return arg.substr(name.size() + 1);
    return std::nullopt;
}

std::uint16_t portOf(std::string_view text) {
    unsigned value = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so ptr != end rejects "80a". "70000"
    // parses but exceeds 16 bits; the cast below would wrap it to 4464.
    if (text.empty() || ec != std::errc{} || ptr != end || value > 65535)
        throw AppError(AppIssue::badPort, "« " + std::string(text) + " ».");
    return static_cast<std::uint16_t>(value);
}

// The planning service as the entry sees it.
class PlanningNeighbour final : public PlanningHooks {
public:
    explicit PlanningNeighbour(planning::PlanningService& service) : service_(service) {}
    void attach(model::Dressing& dressing, weather::WeatherService& weather) override {
        service_.attach(dressing, weather);
    }
    void refresh() override { service_.refresh(); }

private:
    planning::PlanningService& service_;
};

// A variable that is set but empty counts as no display.
bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The folder is worked out exactly as for the listener in serve(), which is what lets the two
// processes meet.
int sendOpenedLink(const std::string& url) {
    const sys::Bundle bundle = sys::Bundle::main();
    sys::sendLink(sys::linkFolder(sys::processEnvironment()), url, bundle.urlSchemes);
    return 0;
}

int serve(int argc, char** argv, const LaunchOptions& options) {
    // SIGINT and SIGTERM are taken by one thread of ours; every other thread, started after this
    // line, inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto folders = platform::files::AppFolders::fromLaunch(argc, argv);
    folders.create();

    rtm::Runtime rt(rtm::RuntimeOptions::realMode());
    // Captures the runtime by reference, so no copy of this may be called once `rt` is gone. `rt`
    // is declared above the services and therefore outlives them.
    auto post = [&rt](std::function<void()> job) { rt.post(std::move(job)); };

    platform::defaults::UserDefaults defaults(folders, post);
    model::Dressing dressing(folders.documents);
    auto client = weather::openMeteoOverHttp(rt, weather::WeatherService::clientSettings(defaults));
    weather::WeatherService weather(
        rt, defaults, [client](weather::Place place) { return client->forecast(std::move(place)); },
        platform::location::systemLocationManagers(post));

    platform::notifications::LocalNotificationCenter notifications(
        rt, folders.applicationSupport, platform::notifications::FreedesktopNotifier::connect());
    platform::tasks::TaskScheduler scheduler(rt);
    namespace cal = platform::calendar;
    cal::IcsCalendarStore calendar(
        cal::IcsCalendarStore::options(defaults, cal::IcsCalendarStore::defaultFolder(folders)), &defaults, post);
    planning::PlanningService& planningService =
        planning::PlanningService::install({rt, defaults, notifications, calendar});
    // Ends before the stores and the runtime it refers to.
    struct PlanningEnd {
        // Runs on every exit from serve() after this point, exceptions included: the window, app
        // and delegate below are already gone, while the calendar, notifications and runtime are
        // still alive.
        ~PlanningEnd() {
            planning::PlanningService::shared().detach();
            planning::PlanningService::uninstall();
        }
    } planningEnd;
    PlanningNeighbour planningNeighbour(planningService);
    // Only planning is filled in, so the delegate gets a null discovery and ends a background task
    // as failed.
    Neighbours neighbours;
    neighbours.planning = &planningNeighbour;
    StudioDelegate delegate(post, neighbours.discovery);
    delegate.didFinishLaunching(notifications, scheduler);

    Screens screens;
    screens.today =
        todayScreen(rt, planningService, [client](std::string text) { return client->search(std::move(text)); });
    BrindleryApp app(AppServices{rt, defaults, dressing, weather, OpenPlan::shared(), neighbours, std::move(screens)});
    ui::Window window(app);

    shell::ShellOptions shellOptions;
    shellOptions.port = options.port;
    shellOptions.photos = folders.documents / model::photosFolderName;
    shellOptions.title = "Ulvar!";
    shell::Shell web(window, post, shellOptions);

    sys::LinkInbox inbox;
    auto linkToken = inbox.onOpenURL([&window](const std::string& url) { window.openURL(url); });
    std::unique_ptr<sys::LinkListener> links;
    try {
        links = std::make_unique<sys::LinkListener>(sys::linkFolder(sys::processEnvironment()), inbox.schemes(),
                                                    inbox.receiver(post));
    } catch (const Error<sys::SystemIssue>& e) {
        // alreadyRunning ends this launch before the shell starts; any other system issue only
        // leaves `links` null, and the session goes on.
        if (e.code() == sys::SystemIssue::alreadyRunning) throw;
        std::fprintf(stderr, "brindlery : %s Les liens ouverts ailleurs n’arriveront pas.\n", e.what());
    }

    web.start();
    // Read after start(), since port 0 in the options does not say which port is really used.
    const std::string address = web.url();
    std::printf("Ulvar! %s : %s\n", kVersion, address.c_str());
    // Piped stdout is block-buffered, so without the flush a reading process might not see the
    // address while the program runs.
    std::fflush(stdout);

    sys::PosixSpawner spawner;
    sys::URLOpener opener(rt.main(), spawner);
    if (options.browser && hasDisplay()) {
        opener.open(address, [](bool opened) {
            if (!opened) std::fprintf(stderr, "brindlery : le navigateur n’a pas pu être ouvert.\n");
        });
    }

    std::atomic<bool> stopping = false;
    std::thread signals([&] {
        int received = 0;
        // Needs the signals blocked in this thread, which the mask set at the top of serve()
        // ensures.
        sigwait(&stopSignals, &received);
        stopping = true;
        // Wakes the main loop so that it sees the flag.
        rt.post([] {});
    });
    web.run(rt.main(), [&] { return stopping.load(); });
    // If the loop returned without a signal, the thread is still in sigwait() and join() would
    // hang; a SIGTERM aimed at that thread alone releases it.
    if (!stopping) pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();

    web.stop();
    links.reset();
    return 0;
}

}  // namespace

LaunchOptions parseLaunch(std::span<const std::string_view> args) {
    LaunchOptions o;
    // A repeated option keeps its last value. "--no-browser" takes none, so "--no-browser=1" falls
    // through to the error.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (auto data = valueOf(args, i, "--data")) {
            (void)data;  // the folder is the file layer's
        } else if (auto port = valueOf(args, i, "--port")) {
            o.port = portOf(*port);
        } else if (args[i] == "--no-browser") {
            o.browser = false;
        } else if (auto url = valueOf(args, i, "--open")) {
            o.open = std::string(*url);
        } else {
            throw AppError(AppIssue::unknownArgument, "« " + std::string(args[i]) + " ».");
        }
    }
    return o;
}

int runProgram(int argc, char** argv) {
    try {
        // Skips the program name; the argc check keeps the range valid when argv is empty. The
        // views point into argv, which lives as long as the process.
        std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
        const LaunchOptions options = parseLaunch(args);
        if (options.open) return sendOpenedLink(*options.open);
        return serve(argc, argv, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brindlery : %s\n", e.what());
        return 1;
    }
}

}  // namespace brindlery::app
