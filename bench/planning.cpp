// The reminder rebuild's batch: one recommendation per day for seven days on a 500-piece
// wardrobe (the outfit engine runs once per day), and the reading of event titles.

#include <benchmark/benchmark.h>

#include "planning/planning_rules.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"

namespace {

using namespace brindlery;
using model::Category;

// Builds the same pieces on every run, since each field follows from i alone. Piece 9, for
// instance, takes category and name 9 % 7 = 2 (a dress), colour 9 % 6 = 3 ("Gris"), warmth 4 and
// formality 1.
std::vector<model::Garment> wardrobe(int count) {
    const Category categories[] = {Category::top, Category::bottom, Category::onePiece, Category::knit,
                                   Category::outerwear, Category::shoes, Category::accessory};
    const char* names[] = {"Chemise en lin", "Pantalon chino", "Robe midi", "Pull mérinos", "Manteau laine",
                           "Derbies cuir", "Ceinture"};
    const char* colors[] = {"Blanc", "Marine", "Noir", "Gris", "Beige", "Vert olive"};
    std::vector<model::Garment> out;
    for (int i = 0; i < count; ++i) {
        model::Garment g;
        g.id = "piece-" + std::to_string(i);
        const int c = i % 7;
        g.category = categories[c];
        g.name = std::string(names[c]) + " " + std::to_string(i);
        g.color = colors[i % 6];
        g.warmth = i % 5;
        // Dividing by 7 first moves formality on only after a full round of categories, so each
        // category meets all four levels: pieces 0 to 6 get 0, pieces 7 to 13 get 1.
        g.formality = (i / 7) % 4;
        g.waterproof = i % 11 == 0;
        out.push_back(std::move(g));
    }
    return out;
}

void ReminderBatchSevenDays(benchmark::State& state) {
    const auto zone = platform::dates::TimeZone::named("Europe/Zurich");
    // Holds the device zone for the whole function, so it matches the zone the dates below are
    // made in.
    platform::dates::ScopedDeviceTimeZone scoped(zone);
    const auto garments = wardrobe(static_cast<int>(state.range(0)));
    std::vector<planning::PlanningRules::Input> inputs;
    for (int d = 0; d < 7; ++d) {
        planning::PlanningRules::Input in;
        // Days 10 to 16 all have two digits, so the day key below needs no zero padding.
        in.date = *platform::dates::makeDate({2025, 3, 10 + d, 0, 0, 0, 0}, zone);
        in.dayKey = "2025-03-" + std::to_string(10 + d);
        // Two hours before local midnight, so the reminder fires at 22:00 the evening before.
        in.fire = in.date.addingSeconds(-7200);
        in.weather = {8.0 + d, 15.0 + d, 20 * (d % 3), 12, d % 2 == 0 ? 1 : 61};
        in.occasion = static_cast<model::Occasion>(d % 4);
        // Only the fourth day carries a wish; the other six run with an empty one.
        in.wish = d == 3 ? "un pull marine, sans jean" : "";
        inputs.push_back(std::move(in));
    }
    const auto& styling = engine::Accords::current();
    for (auto _ : state) {
        int made = 0;
        for (const auto& in : inputs) made += planning::PlanningRules::recommendation(in, garments, styling) ? 1 : 0;
        benchmark::DoNotOptimize(made);
    }
}
BENCHMARK(ReminderBatchSevenDays)->Arg(500)->Unit(benchmark::kMillisecond);

void EventTitle(benchmark::State& state) {
    const std::string titles[] = {"Réunion client à Lausanne", "Soirée cocktail — vernissage", "Padel avec les amis",
                                  "Déjeuner", "Cancelled: Board meeting"};
    for (auto _ : state) {
        // One iteration reads all five titles, so the reported time is for the set.
        for (const auto& t : titles) benchmark::DoNotOptimize(planning::PlanningRules::eventStyle(t));
    }
}
BENCHMARK(EventTitle);

}  // namespace
