/*
 * Gives planning tests a closed world in which time moves only when a test drives the runtime. The
 * constructor wires the stores and fakes to that runtime, and the wall clock hook makes code
 * asking for the current date see its time. A test usually fills the weather and wardrobe, calls
 * make() for the service, then uses run() or settle() to let queued work happen. Teardown drains
 * the runtime before the folder and the members go away.
 */
#pragma once
// The planning service on a manual runtime, with a wardrobe store and a weather service in a
// scratch folder, the fake notification centre and the fake calendar store.

#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "model/dressing.hpp"
#include "planning/planning_service.hpp"
#include "platform/calendar/fake_calendar_store.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"
#include "platform/location/fake_location.hpp"
#include "platform/notifications/fake_notification_center.hpp"
#include "weather/weather_service.hpp"

namespace brindlery::planning::testing {

namespace dates = platform::dates;
namespace rtm = platform::runtime;

inline const dates::TimeZone& zurich() {
    static const auto zone = dates::TimeZone::named("Europe/Zurich");
    return zone;
}

// The result is dereferenced unchecked, so the fields must form a real date and time in Zurich.
inline Date local(int y, int mo, int d, int h = 0, int mi = 0) { return *dates::makeDate({y, mo, d, h, mi, 0, 0}, zurich()); }

inline model::Garment piece(std::string id, model::Category category, std::string name) {
    model::Garment g;
    g.id = std::move(id);
    g.category = category;
    g.name = std::move(name);
    g.warmth = 1;
    g.formality = 2;
    return g;
}

class Harness {
public:
    explicit Harness(Date start)
        : folder_(makeFolder()),
          zone_(zurich()),
          rt(options(start)),
          clockHook_([this] { return Date::fromTimePoint(rt.clock().wallNow()); }),
          defaults(folder_ / "defaults.json", [this](auto job) { rt.post(std::move(job)); }),
          calendar(&rt),
          locations([this](auto job) { rt.post(std::move(job)); }) {
        center.status = platform::notifications::AuthorizationStatus::authorized;
        std::filesystem::create_directories(folder_ / "library");
        db = std::make_unique<model::Dressing>(folder_ / "library");
        // The fetcher ignores the place and copies forecasts when it runs, so a test can change
        // them at any point before a refresh.
        weather = std::make_unique<weather::WeatherService>(
            rt, defaults,
            [this](weather::Place) -> rtm::Task<weather::Days> { co_return forecasts; },
            locations.factory());
    }

    ~Harness() {
        // The service and weather go first, then the work they left queued runs while the other
        // members still exist. Removal uses the error_code form so that a failed cleanup does not
        // throw out of the destructor.
        service.reset();
        weather.reset();
        rt.runUntilIdle();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    Date now() { return Date::fromTimePoint(rt.clock().wallNow()); }

    // Seven days of mild weather from today.
    void loadWeek(int days = 7) {
        for (int i = 0; i < days; ++i) {
            const auto c = dates::components(*dates::startOfDay(now(), i, zurich()), zurich());
            // Days are keyed as one number, year then month then day: 10 March 2025 becomes
            // 20250310.
            forecasts[c.year * 10000 + c.month * 100 + c.day] = model::Forecast{12, 18, 10, 10, 1};
        }
        auto task = weather->refresh();
        rt.runUntilIdle();
    }

    void dress() {
        db->change([](model::LibraryData& data) {
            data.garments = {piece("t", model::Category::top, "Chemise blanche"),
                             piece("b", model::Category::bottom, "Pantalon marine"),
                             piece("s", model::Category::shoes, "Derbies")};
        });
    }

    PlanningService& make() {
        // A second call builds the new service before destroying the old one, and references from
        // earlier calls then dangle.
        service = std::make_unique<PlanningService>(PlanningService::Services{rt, defaults, center, calendar});
        return *service;
    }

    // Runs a service operation to its end.
    void run(rtm::Task<void> task) {
        rt.runUntilIdle();
        // Time is advanced once, for operations waiting on a timer, so they must finish within
        // five seconds of manual time.
        if (!task.done()) rt.advance(std::chrono::seconds(5));
        task.result();
    }

    // Lets a queued rebuild happen.
    void settle() { rt.advance(std::chrono::seconds(1)); }

    std::vector<std::string> pendingIDs() {
        std::vector<std::string> ids;
        for (const auto& r : center.pendingRequests()) ids.push_back(r.identifier);
        return ids;
    }

private:
    static rtm::RuntimeOptions options(Date start) {
        auto o = rtm::RuntimeOptions::manualMode();
        o.wallStart = start.timePoint();
        return o;
    }
    static std::filesystem::path makeFolder() {
        // mkdtemp overwrites the X's in place, so the string must be writable and afterwards holds
        // the real folder name.
        std::string pattern = (std::filesystem::temp_directory_path() / "planning-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        return pattern;
    }

    // Declaration order matters from here on, which is why public and private alternate: the
    // folder precedes the defaults file inside it, and the runtime precedes the hook, defaults,
    // calendar and locations that use it. Destruction runs in reverse.
    std::filesystem::path folder_;
    dates::ScopedDeviceTimeZone zone_;

public:
    rtm::Runtime rt;

private:
    dates::ScopedClockHook clockHook_;

public:
    platform::defaults::UserDefaults defaults;
    platform::notifications::FakeNotificationCenter center;
    platform::calendar::FakeCalendarStore calendar;
    platform::location::FakeLocationService locations;
    weather::Days forecasts;
    std::unique_ptr<model::Dressing> db;
    std::unique_ptr<weather::WeatherService> weather;
    std::unique_ptr<PlanningService> service;
};

}  // namespace brindlery::planning::testing
