// The Today screen's render with eight looks on a 500-piece wardrobe, and the snapshot it builds,
// compares and hashes at every render.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "model/day_keys.hpp"
#include "model/dressing.hpp"
#include "planning/planning_service.hpp"
#include "platform/calendar/fake_calendar_store.hpp"
#include "platform/dates/time_zone.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/location/fake_location.hpp"
#include "platform/notifications/fake_notification_center.hpp"
#include "platform/runtime/runtime.hpp"
#include "today/morning.hpp"
#include "ui/probe.hpp"
#include "weather/weather_service.hpp"

namespace {

using namespace brindlery;
namespace rtm = platform::runtime;
namespace dates = platform::dates;

// The colour moves on after each round of six categories, so all 36 pairs of category and colour
// appear within 36 pieces. Piece 8 is a pair of shoes (8 % 6 = 2) in "blanc" (8 / 6 = 1).
model::LibraryData wardrobe(int count) {
    static const model::Category categories[] = {model::Category::top, model::Category::bottom, model::Category::shoes,
                                                 model::Category::knit, model::Category::outerwear,
                                                 model::Category::accessory};
    static const char* colours[] = {"bleu", "blanc", "noir", "gris", "beige", "vert"};
    model::LibraryData d;
    for (int i = 0; i < count; ++i) {
        model::Garment g;
        g.id = "piece-" + std::to_string(i);
        g.name = "Pièce " + std::to_string(i);
        g.category = categories[i % 6];
        g.color = colours[(i / 6) % 6];
        g.warmth = i % 5;
        g.formality = i % 4;
        g.notes = "Notes de la pièce " + std::to_string(i);
        d.garments.push_back(std::move(g));
    }
    return d;
}

// Stands in for the screen that would hold Morning: it owns the offset and the pins, and hands
// over the dates and the environment objects. It keeps only references to the dressing and the
// weather service, so both must outlive it.
class Host : public ui::View {
public:
    Host(rtm::Runtime& rt, planning::PlanningService& p, model::Dressing& db, weather::WeatherService& w, dates::Date t)
        : morning(rt, p), db_(db), weather_(w), today_(t) {}
    ui::Node body(ui::Context&) override {
        // Set again on each render, before Morning is embedded, so that its body finds the dates
        // and bindings in place.
        morning.today = today_;
        morning.day = today_;
        morning.offset = ui::Binding<int>::to(offset);
        morning.pins = ui::Binding<std::set<std::string>>::to(pins);
        return ui::Embed(morning).environmentObject(db_).environmentObject(weather_);
    }
    today::Morning morning;
    int offset = 0;
    std::set<std::string> pins;

private:
    model::Dressing& db_;
    weather::WeatherService& weather_;
    dates::Date today_;
};

// Builds everything the Today screen needs around a manual runtime and a temporary folder. Members
// are initialised in declaration order and destroyed in reverse, so rt stands before the members
// whose callbacks post to it or read its clock; keep it there.
struct Scene {
    std::filesystem::path folder;
    rtm::Runtime rt{[] {
        auto o = rtm::RuntimeOptions::manualMode();
        // Fixed start at 06:00 UTC on 10 June 2025, 08:00 in Zurich, so each run sees the same
        // day. The forecast keys in the constructor begin on that date and must move with it.
        o.wallStart = rtm::WallTime(std::chrono::seconds(1749535200));
        return o;
    }()};
    dates::TimeZone zone = dates::TimeZone::named("Europe/Zurich");
    dates::ScopedDeviceTimeZone scopedZone{zone};
    // Makes the current date follow the runtime's clock instead of the real one.
    dates::ScopedClockHook hook{[this] { return dates::Date::fromTimePoint(rt.clock().wallNow()); }};
    std::unique_ptr<platform::defaults::UserDefaults> defaults;
    platform::location::FakeLocationService locations{[this](auto job) { rt.post(std::move(job)); }};
    platform::notifications::FakeNotificationCenter notifications;
    platform::calendar::FakeCalendarStore calendar{&rt};
    std::unique_ptr<planning::PlanningService> planning;
    std::unique_ptr<model::Dressing> db;
    std::unique_ptr<weather::WeatherService> weather;
    std::unique_ptr<Host> host;
    std::unique_ptr<ui::Probe> probe;

    explicit Scene(int pieces) {
        std::string pattern = (std::filesystem::temp_directory_path() / "today-bench-XXXXXX").string();
        // A throw here skips the destructor, but no folder has been created yet that would need
        // removing.
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        folder = pattern;
        defaults = std::make_unique<platform::defaults::UserDefaults>(folder / "defaults.json",
                                                                      [this](auto job) { rt.post(std::move(job)); });
        planning = std::make_unique<planning::PlanningService>(
            planning::PlanningService::Services{rt, *defaults, notifications, calendar});
        const auto now = dates::Date::fromTimePoint(rt.clock().wallNow());
        const std::string bytes = model::encodeLibrary(wardrobe(pieces));
        // The library file must be in the folder before Dressing is constructed on it below.
        std::FILE* f = std::fopen((folder / std::string(model::Dressing::fileName)).c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        // Dated ten minutes before the scene's now, and stored in the defaults before the weather
        // service is built on them.
        weather::Snapshot snapshot{weather::WeatherService::defaultPlace(), now.addingSeconds(-600), {}};
        // Adding i to a yyyymmdd key is enough here because the seven days, 20250610 to 20250616,
        // stay within one month.
        for (int i = 0; i < 7; ++i) snapshot.days[20250610 + i] = model::Forecast{12, 20, 10, 8, 1};
        defaults->set(weather::WeatherService::snapshotKey, bytesOf(snapshot.encode()));
        db = std::make_unique<model::Dressing>(folder);
        // The fetch answers with no days and without any network, so the stored snapshot is the
        // scene's only source of forecasts.
        weather = std::make_unique<weather::WeatherService>(
            rt, *defaults, [](weather::Place) -> rtm::Task<weather::Days> { co_return weather::Days{}; },
            locations.factory());
        host = std::make_unique<Host>(rt, *planning, *db, *weather, model::shifted(now, 0));
        probe = std::make_unique<ui::Probe>(*host, rt);
    }
    ~Scene() {
        // Tears down in the reverse of the construction order, so each object goes before the ones
        // it was given.
        probe.reset();
        host.reset();
        weather.reset();
        db.reset();
        planning.reset();
        // Runs the jobs still queued while the runtime, the defaults and the folder exist.
        rt.runUntilIdle();
        std::error_code ignored;
        // The error_code overload reports a failure without throwing, which matters inside a
        // destructor.
        std::filesystem::remove_all(folder, ignored);
    }
};

void BM_MorningRenderEightLooks(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    auto& m = scene.host->morning;
    // The figure only means something with eight looks. SkipWithError does not return, but the
    // loop below then runs no iteration.
    if (m.suggestions.size() != 8) state.SkipWithError("the engine did not give eight looks");
    for (auto _ : state) {
        // Nothing changes between iterations, so the redraw has to be requested explicitly.
        scene.probe->window().invalidate();
        scene.probe->window().render();
        benchmark::DoNotOptimize(scene.probe->window().tree());
    }
    state.counters["looks"] = static_cast<double>(m.suggestions.size());
}
BENCHMARK(BM_MorningRenderEightLooks)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_ConditionsSnapshotCompareAndHash(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    auto& m = scene.host->morning;
    // The scene stays the same during the loop, so each new snapshot is built from the same inputs
    // as this one. Equal values are the costly case, as a comparison cannot stop early at a
    // difference.
    const today::Conditions last = m.conditions();
    for (auto _ : state) {
        today::Conditions c = m.conditions();
        benchmark::DoNotOptimize(c == last);
        benchmark::DoNotOptimize(std::hash<today::Conditions>{}(c));
    }
}
BENCHMARK(BM_ConditionsSnapshotCompareAndHash)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
