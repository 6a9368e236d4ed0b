// The daily proposals as the planning service asks for them: seven consecutive days on one
// wardrobe, with French comments on the pieces and a typed wish. One iteration is the whole week.

#include <benchmark/benchmark.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/stylist.hpp"
#include "platform/dates/calendar.hpp"
#include "platform/dates/time_zone.hpp"

namespace {

using namespace brindlery;
using namespace brindlery::engine;
using model::Category;
using model::Garment;

// Gives the same pieces on every run. The divisors differ from field to field so that values
// combine in many ways instead of repeating together.
std::vector<Garment> wardrobe(int count) {
    static const std::array<const char*, 7> names{"Chemise en lin rayée", "Pantalon chino", "Robe portefeuille",
        "Pull mérinos col rond", "Veste en jean", "Derbies cuir", "Montre acier"};
    static const std::array<const char*, 8> colours{"Bleu marine", "Blanc", "Gris anthracite", "Beige clair",
        "Vert olive", "Rouge bordeaux", "Noir et blanc", "Multicolore"};
    static const std::array<const char*, 4> comments{
        "Idéal pour le bureau, surtout avec une veste. À laver à froid.",
        "Parfait pour le week-end. Un peu juste aux épaules ; pas pour le sport.",
        "Jamais en soirée, la couleur a passé. Très confortable en voyage !",
        ""};
    static const std::array<const char*, 4> fits{"Slim", "Regular", "Oversize", ""};
    std::vector<Garment> pieces;
    pieces.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Garment g;
        const auto n = static_cast<std::size_t>(i);
        // Starting at 100000000000 keeps the last group at twelve digits, so all ids have the same
        // length.
        g.id = "6F1C2A3B-0000-4000-8000-" + std::to_string(100000000000 + i);
        g.category = model::categoryCases[n % 7];
        g.name = std::string(names[n % 7]) + " " + std::to_string(i);
        // The colour changes after each round of seven categories: pieces 0 to 6 are "Bleu
        // marine", 7 to 13 "Blanc", and the cycle restarts at piece 56.
        g.color = colours[(n / 7) % colours.size()];
        g.brand = "Maison Ostrel";
        g.warmth = static_cast<std::int64_t>((n / 3) % 5);
        g.formality = static_cast<std::int64_t>((n / 5) % 4);
        g.waterproof = n % 11 == 0;
        g.favorite = n % 13 == 0;
        g.material = n % 3 == 0 ? "100 % lin" : "coton et élasthanne";
        // The empty entry leaves fitLabel unset instead of storing an empty text. Fits and
        // comments both cycle by four, so pieces 3, 7, 11 and so on have neither a fit nor a
        // comment.
        if (std::string(fits[n % 4]).size() > 0) g.fitLabel = fits[n % 4];
        g.feedback = comments[n % comments.size()];
        if (n % 6 == 0) g.preferredSeasons = std::vector<model::Season>{model::Season::spring, model::Season::autumn};
        pieces.push_back(std::move(g));
    }
    return pieces;
}

void WeekOfLooks(benchmark::State& state) {
    // Must come before monday, which is made in the device zone.
    platform::dates::ScopedDeviceTimeZone zone(platform::dates::TimeZone::named("Europe/Zurich"));
    const std::vector<Garment> pieces = wardrobe(static_cast<int>(state.range(0)));
    std::vector<std::string> recent;
    // Takes every third id and stops at 40: a wardrobe of 50 gives 17 ids (0 to 48), one of 500
    // gives 40 (0 to 117).
    for (std::size_t i = 0; i < pieces.size() && recent.size() < 40; i += 3) recent.push_back(pieces[i].id);
    // Built once before the loop, so constructing the wish is not part of the measured time.
    const StyleWish wish("un pull bleu marine confortable pour le bureau, sans baskets");
    const std::array<model::Forecast, 7> week{{{4, 9, 20, 12, 3}, {6, 12, 70, 25, 61}, {-2, 3, 40, 35, 73},
        {12, 24, 10, 8, 1}, {18, 29, 0, 5, 0}, {9, 15, 50, 32, 80}, {14, 21, 0, 10, 2}}};
    const model::Date monday =
        *platform::dates::makeDate({2025, 10, 6, 9, 0, 0, 0}, platform::dates::deviceTimeZone());
    const std::array<model::Occasion, 7> occasions{model::Occasion::office, model::Occasion::office,
        model::Occasion::smart, model::Occasion::office, model::Occasion::office, model::Occasion::casual,
        model::Occasion::sport};
    std::size_t proposals = 0;
    for (auto _ : state) {
        for (int d = 0; d < 7; ++d) {
            // No clock change falls in this week, so steps of 86400 seconds stay at 09:00 local
            // time. The recent list is not updated between days, which keeps every iteration's
            // input identical.
            const std::vector<model::Look> looks = Stylist::looks(pieces, week[static_cast<std::size_t>(d)],
                occasions[static_cast<std::size_t>(d)], monday.addingSeconds(86400.0 * d), recent, {}, 8,
                Accords::current(), wish);
            proposals += looks.size();
            benchmark::DoNotOptimize(looks.data());
        }
    }
    // The total grows over all iterations, so it is divided back to one week: eight looks on each
    // day would show as 56.
    state.counters["looks/week"] = benchmark::Counter(static_cast<double>(proposals) /
                                                      static_cast<double>(state.iterations()));
    // A rate divides the count by the measured time, and the inversion turns that into seconds per
    // day. Ten iterations in 7 s are 70 days, shown as 0.1 s.
    state.counters["s/day"] = benchmark::Counter(static_cast<double>(state.iterations()) * 7,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(WeekOfLooks)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);
