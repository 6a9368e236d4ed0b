/*
 * Builds the object graph behind a day-planning screen and renders it through a probe, with time,
 * storage and weather under the test's control. Constructing TodayTest sets up the runtime, clock
 * and services; a test then calls start(), which writes the library and forecast before creating
 * the store, weather service, host and probe. On each render Host hands the day, offset and pins
 * to the screen, which writes back through bindings. Teardown releases these objects in reverse
 * and drains the runtime before deleting the folder.
 */
#pragma once
// A Today screen on a manual runtime: a wardrobe store in a scratch folder, a weather service whose
// cached week starts on the fixed "today", and the planning service on fake calendar and
// notifications. The host plays the entry: it owns the day offset and the pins.

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/day_keys.hpp"
#include "model/dressing.hpp"
#include "planning/planning_service.hpp"
#include "platform/base/bytes.hpp"
#include "platform/calendar/fake_calendar_store.hpp"
#include "platform/dates/date.hpp"
#include "platform/dates/time_zone.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/location/fake_location.hpp"
#include "platform/notifications/fake_notification_center.hpp"
#include "platform/runtime/runtime.hpp"
#include "today/morning.hpp"
#include "ui/probe.hpp"
#include "weather/weather_service.hpp"

namespace brindlery::today::testing {

namespace rtm = platform::runtime;
namespace dates = platform::dates;
using model::Category;
using model::Forecast;
using model::Garment;

inline Garment piece(std::string id, Category category, std::string name = {}) {
    Garment g;
    g.id = std::move(id);
    // Reads g.id because the parameter id has just been moved from. An empty name gives, for t1,
    // "Pièce t1".
    g.name = name.empty() ? "Pièce " + g.id : std::move(name);
    g.category = category;
    g.warmth = 2;
    g.formality = 2;
    g.color = "bleu";
    return g;
}

// Three tops, three bottoms and two pairs of shoes: more than eight looks are possible.
inline std::vector<Garment> smallWardrobe() {
    // One top, one bottom and one pair of shoes make 3 × 3 × 2 = 18 combinations before any rule
    // narrows them.
    return {piece("t1", Category::top, "Chemise blanche"), piece("t2", Category::top, "Chemise bleue"),
            piece("t3", Category::top, "Polo marine"),    piece("b1", Category::bottom, "Pantalon gris"),
            piece("b2", Category::bottom, "Chino beige"), piece("b3", Category::bottom, "Jean brut"),
            piece("s1", Category::shoes, "Derbies noires"), piece("s2", Category::shoes, "Baskets blanches")};
}

inline Forecast mild() { return {12, 20, 10, 8, 1}; }

// Keeps references to the store and the weather service, so both must outlive it. The Morning is a
// member embedded anew on each render, so its state survives from one render to the next.
class Host : public ui::View {
public:
    Host(rtm::Runtime& rt, planning::PlanningService& planning, model::Dressing& db, weather::WeatherService& weather,
         dates::Date today)
        : morning(rt, planning), db_(db), weather_(weather), today_(today) {}

    ui::Node body(ui::Context&) override {
        ++renders;
        morning.today = today_;
        // Recomputed on each render: offset 0 is today and offset 2 gives 12 June.
        morning.day = model::shifted(today_, offset);
        // Writes through this binding empty the pins even when the number is unchanged; a test
        // that assigns offset directly keeps them.
        morning.offset = ui::Binding<int>([this] { return offset; }, [this](int n) {
            offset = n;
            pins.clear();  // the entry empties the pins for another day
        });
        morning.pins = ui::Binding<std::set<std::string>>::to(pins);
        morning.startDressing = [this] { ++dressingOpened; };
        return ui::Embed(morning).environmentObject(db_).environmentObject(weather_);
    }

    Morning morning;
    int offset = 0;
    std::set<std::string> pins;
    int dressingOpened = 0;
    int renders = 0;

private:
    model::Dressing& db_;
    weather::WeatherService& weather_;
    dates::Date today_;
};

class TodayTest : public ::testing::Test {
protected:
    TodayTest()
        : folder_(makeFolder()),
          rt(options()),
          zone_(dates::TimeZone::named("Europe/Zurich")),
          scopedZone_(zone_),
          clockHook_([this] { return dates::Date::fromTimePoint(rt.clock().wallNow()); }),
          defaults(folder_ / "defaults.json", [this](auto job) { rt.post(std::move(job)); }),
          locations([this](auto job) { rt.post(std::move(job)); }),
          calendar(&rt),
          planning(planning::PlanningService::Services{rt, defaults, notifications, calendar}) {}

    // The probe refers to the host, and the host to the store and weather service, so they go in
    // that order. Pending jobs then run while the runtime and defaults still exist, and the folder
    // goes last because those jobs may still use it.
    ~TodayTest() override {
        probe.reset();
        host.reset();
        weather.reset();
        db.reset();
        rt.runUntilIdle();
        // Takes the overload that reports through an error code, as an exception leaving a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    static rtm::RuntimeOptions options() {
        auto o = rtm::RuntimeOptions::manualMode();
        // The forecast keys in start() and the occasion in savedToday() depend on this date, so
        // they must move with it.
        o.wallStart = rtm::WallTime(std::chrono::seconds(1749535200));  // Tuesday 2025-06-10 08:00 in Zurich
        return o;
    }
    static std::filesystem::path makeFolder() {
        // mkdtemp replaces the X's in place, so it needs a writable buffer. Each fixture gets a
        // folder of its own.
        std::string pattern = (std::filesystem::temp_directory_path() / "today-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        return pattern;
    }

    dates::Date now() { return dates::Date::fromTimePoint(rt.clock().wallNow()); }
    dates::Date today() { return model::shifted(now(), 0); }

    // The library as the store's own file, then the weather cache for `forecastDays` days.
    void start(const model::LibraryData& library, int forecastDays = 7, Forecast weatherOfDays = mild()) {
        {
            // The inner block ends with the file closed, so its bytes are flushed before the store
            // is created on the same folder.
            std::string bytes = model::encodeLibrary(library);
            std::FILE* f = std::fopen((folder_ / std::string(model::Dressing::fileName)).c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        // Dated ten minutes before the start, 07:50 in Zurich.
        weather::Snapshot snapshot{weather::WeatherService::defaultPlace(), now().addingSeconds(-600), {}};
        // Keys are dates written as numbers, and plain addition holds only within June: i = 6
        // gives 20250616, and 21 days reach 20250630.
        for (int i = 0; i < forecastDays; ++i) snapshot.days[20250610 + i] = weatherOfDays;
        defaults.set(weather::WeatherService::snapshotKey, bytesOf(snapshot.encode()));
        db = std::make_unique<model::Dressing>(folder_);
        // The fetch returns no days, so the forecasts a test sees come from the snapshot stored
        // above.
        weather = std::make_unique<weather::WeatherService>(
            rt, defaults, [](weather::Place) -> rtm::Task<weather::Days> { co_return weather::Days{}; },
            locations.factory());
        host = std::make_unique<Host>(rt, planning, *db, *weather, today());
        probe = std::make_unique<ui::Probe>(*host, rt);
    }

    model::LibraryData wardrobe(std::vector<Garment> garments = smallWardrobe()) {
        model::LibraryData d;
        d.garments = std::move(garments);
        return d;
    }

    // Only builds the value; a test has to put it in the library it passes to start().
    model::SavedFit savedToday(std::vector<std::string> pieces, Forecast forecast = mild()) {
        model::SavedFit fit;
        fit.id = "saved-1";
        fit.day = today();
        fit.pieces = std::move(pieces);
        fit.occasion = model::Occasion::office;  // the Tuesday of the default routine
        fit.whenSaved = now();
        fit.forecast = forecast;
        fit.worn = false;
        return fit;
    }

    // Needs start() first, as host is null until then.
    Morning& screen() { return host->morning; }

    // Members are initialised in this order, not that of the constructor's list: the folder comes
    // before the defaults file inside it, and rt before the services that post to it and the clock
    // hook that reads it.
    std::filesystem::path folder_;
    rtm::Runtime rt;
    dates::TimeZone zone_;
    dates::ScopedDeviceTimeZone scopedZone_;
    dates::ScopedClockHook clockHook_;
    platform::defaults::UserDefaults defaults;
    platform::location::FakeLocationService locations;
    platform::notifications::FakeNotificationCenter notifications;
    platform::calendar::FakeCalendarStore calendar;
    planning::PlanningService planning;
    std::unique_ptr<model::Dressing> db;
    std::unique_ptr<weather::WeatherService> weather;
    std::unique_ptr<Host> host;
    std::unique_ptr<ui::Probe> probe;
};

}  // namespace brindlery::today::testing
