// A garment sketch is drawn again at every evaluation of a tile without a photo; a grid shows dozens.
#include <benchmark/benchmark.h>

#include "design/sketch.hpp"

namespace {

using namespace brindlery;

// Prepares fixed garments before timing starts, then times the sketch code on them. Two benchmarks
// construct a GarmentSketch and call body() at each pass, so construction counts too. The third
// calls the yarn and drawing rules directly, without a sketch.
model::Garment garment(model::Category category, std::string name, std::string color) {
    model::Garment g;
    // The copy into id has to come before name is moved from on the next line.
    g.id = name;
    g.name = std::move(name);
    g.category = category;
    g.color = std::move(color);
    return g;
}

void BM_SketchNodeZipKnit(benchmark::State& state) {
    const auto g = garment(model::Category::knit, "Pull camionneur", "marine et écru");
    for (auto _ : state) benchmark::DoNotOptimize(design::GarmentSketch{g, true, 160, 180}.body());
}
BENCHMARK(BM_SketchNodeZipKnit);

void BM_SketchNodeCap(benchmark::State& state) {
    const auto g = garment(model::Category::accessory, "Casquette Yankees", "bleu marine");
    for (auto _ : state) benchmark::DoNotOptimize(design::GarmentSketch{g, true, 160, 180}.body());
}
BENCHMARK(BM_SketchNodeCap);

void BM_SketchRules(benchmark::State& state) {
    const auto g = garment(model::Category::top, "Chemise en lin écru", "blanc cassé");
    for (auto _ : state) {
        // Both rules run in one pass, so the reported time is their sum.
        benchmark::DoNotOptimize(design::sketch::yarn(g));
        benchmark::DoNotOptimize(design::sketch::drawing(g));
    }
}
BENCHMARK(BM_SketchRules);

}  // namespace
