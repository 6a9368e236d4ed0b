// The outfit editor asks the change rules for the candidates at every keystroke of its search and
// for the add menu at every redraw; opening it reads every garment's texts once.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/outfit_changes.hpp"

namespace {

using brindlery::engine::OutfitChanges;
using brindlery::model::Category;
using brindlery::model::Garment;

// Times the three things the editor asks of OutfitChanges: construction, a text search for
// replacements and the list of additions. A closet of generated garments and a three-piece outfit
// from it are made before each loop. Opening constructs the rules anew at every pass, while search
// and addMenu build them once and time only the query. The closet size is the benchmark argument,
// so 200 and 2000 show how a query grows with the wardrobe.
std::vector<Garment> wardrobe(int count) {
    const std::vector<std::string> colours{"bleu marine", "blanc", "gris chiné", "écru", "noir", "vert sauge"};
    const std::vector<std::string> brands{"Arpin", "Maison Lune", "Atelier Ferré", "Nordhaus", ""};
    std::vector<Garment> out;
    for (int i = 0; i < count; ++i) {
        Garment g;
        g.id = "g";
        g.id += std::to_string(i);
        // Seven categories in turn, which outfitOf relies on when it picks garments 0, 1 and 5.
        g.category = brindlery::model::categoryCases[static_cast<std::size_t>(i % 7)];
        g.name = "Pièce ";
        g.name += std::to_string(i);
        g.name += i % 3 == 0 ? " en laine" : " en coton";
        // Five brands and six colours repeat together every 30 garments: g0, g30 and g60 are both
        // Arpin and bleu marine.
        g.brand = brands[static_cast<std::size_t>(i) % brands.size()];
        g.color = colours[static_cast<std::size_t>(i) % colours.size()];
        g.formality = i % 4;
        out.push_back(std::move(g));
    }
    return out;
}

// A top, a bottom and shoes.
std::vector<Garment> outfitOf(const std::vector<Garment>& closet) { return {closet[0], closet[1], closet[5]}; }

void opening(benchmark::State& state) {
    const auto closet = wardrobe(static_cast<int>(state.range(0)));
    // outfitOf reads up to index 5, so the closet needs at least six garments.
    const auto outfit = outfitOf(closet);
    for (auto _ : state) benchmark::DoNotOptimize(OutfitChanges(outfit, closet, false));
}
BENCHMARK(opening)->Arg(2000)->Unit(benchmark::kMillisecond);

void search(benchmark::State& state) {
    const auto closet = wardrobe(static_cast<int>(state.range(0)));
    const OutfitChanges changes(outfitOf(closet), closet, false);
    // g0 is the first piece of the outfit, so the search looks for a replacement of something
    // being worn.
    const auto target = OutfitChanges::Target::replace("g0");
    // The two words come from different fields, colour and brand, and the brand is typed in
    // another case than it is stored.
    for (auto _ : state) benchmark::DoNotOptimize(changes.options(target, "bleu ARPIN"));
}
BENCHMARK(search)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

void addMenu(benchmark::State& state) {
    const auto closet = wardrobe(static_cast<int>(state.range(0)));
    const OutfitChanges changes(outfitOf(closet), closet, false);
    // No search text here: the rules were built above, so the loop times additions() alone.
    for (auto _ : state) benchmark::DoNotOptimize(changes.additions());
}
BENCHMARK(addMenu)->Arg(200)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
