// The cost of a library change as the store makes it: encoding the whole library, and the whole
// change (copy, checks, encode, durable write) beside one bare atomic write of the same bytes.
// Also the launch-time load of the same files.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "model/dressing.hpp"
#include "platform/files/files.hpp"

namespace {

using namespace brindlery;
using namespace brindlery::model;
namespace fs = std::filesystem;

// A wardrobe of `count` realistic pieces and four journal records per piece.
LibraryData wardrobe(int count) {
    LibraryData library;
    for (int i = 0; i < count; ++i) {
        Garment g;
        // Adding i to a twelve-digit number keeps the last group at twelve digits, so ids have
        // equal length and stay unique.
        g.id = "6F1C2A3B-0000-4000-8000-" + std::to_string(100000000000 + i);
        g.name = "Chemise en lin à rayures n°" + std::to_string(i);
        // Categories go round in steps of seven: garments 0, 7 and 14 share one.
        g.category = allCases<Category>[static_cast<std::size_t>(i) % 7];
        g.brand = "Maison Ostrel";
        g.color = "bleu ciel/blanc";
        g.warmth = i % 5;
        g.formality = i % 4;
        g.photo = g.id + ".png";
        g.notes = "Se porte ouverte sur un t-shirt ; repasser à basse température, éviter le sèche-linge.";
        g.preferredSeasons = std::vector<Season>{Season::spring, Season::summer};
        g.reviewed = i % 2 == 0;
        g.material = "100 % lin";
        g.sizeLabel = "M";
        library.garments.push_back(std::move(g));
    }
    // The records refer to garments by id, so the garments have to be filled in first. With a
    // count of 0 this loop does not run either, which keeps the modulo below from dividing by
    // zero.
    for (int i = 0; i < count * 4; ++i) {
        SavedFit fit;
        fit.id = "A1B2C3D4-0000-4000-8000-" + std::to_string(100000000000 + i);
        // Integer division puts two records on each day: i = 0 and 1 share the first, i = 2 and 3
        // the next. 500 garments give 2000 records over 1000 days.
        fit.day = Date{7.6e8 + 86400.0 * (i / 2)};
        // Steps of seven with wrap-around: with 500 garments, record 0 names garments 0, 7, 14 and
        // 21, and record 499 names 499, 6, 13 and 20. At the sizes used here the four are always
        // different.
        for (int k = 0; k < 4; ++k) fit.pieces.push_back(library.garments[static_cast<std::size_t>((i + k * 7) % count)].id);
        fit.occasion = allCases<Occasion>[static_cast<std::size_t>(i) % 4];
        fit.whenSaved = Date{fit.day.seconds + 3600.5};
        fit.forecast = Forecast{3.25, 11.5, 40, 18.75, 61};
        fit.worn = i % 3 != 0;
        library.journal.push_back(std::move(fit));
    }
    return library;
}

// Makes a new, uniquely named folder and leaves its removal to the caller. An empty path means
// that it could not be created.
fs::path scratch() {
    std::string pattern = (fs::temp_directory_path() / "brindlery-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

void Encode(benchmark::State& state) {
    const LibraryData library = wardrobe(static_cast<int>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        std::string bytes = encodeLibrary(library);
        // The text is local to the pass, so allocating and freeing it is timed with the encoding.
        size = bytes.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(Encode)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BareAtomicWrite(benchmark::State& state) {
    const fs::path folder = scratch();
    // Encoded before the loop, so that only the write is timed; this is the baseline to hold
    // Change against at the same size.
    const std::string bytes = encodeLibrary(wardrobe(static_cast<int>(state.range(0))));
    for (auto _ : state) platform::files::writeAtomically(folder / "brindlery.json", bytes);
    fs::remove_all(folder);
}
BENCHMARK(BareAtomicWrite)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void Change(benchmark::State& state) {
    const fs::path folder = scratch();
    Dressing store(folder);
    const LibraryData library = wardrobe(static_cast<int>(state.range(0)));
    // Fills the store before timing starts, so every timed change works on a library of full size.
    store.change([&](LibraryData& l) { l = library; });
    // Counting up moves to another of the four styles at each pass, so the new value always
    // differs from the last one. The day stays the same, so the library does not grow while it is
    // measured.
    int n = 0;
    for (auto _ : state) {
        // A typical small edit: one day's chosen style.
        store.change([&](LibraryData& l) { l.occasions["2025-03-10"] = allCases<Occasion>[static_cast<std::size_t>(++n % 4)]; });
    }
    // Asked once after the loop: if the store reports an alert, the run is marked as an error
    // instead of giving a time.
    if (store.alert()) state.SkipWithError(store.alert()->c_str());
    fs::remove_all(folder);
}
BENCHMARK(Change)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void Load(benchmark::State& state) {
    const fs::path folder = scratch();
    // The file is written once, under the same name as in BareAtomicWrite, and each pass then
    // opens a new store on the folder. Taking the store down is timed too.
    platform::files::writeAtomically(folder / "brindlery.json", encodeLibrary(wardrobe(static_cast<int>(state.range(0)))));
    for (auto _ : state) {
        Dressing store(folder);
        if (store.protectedRead()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(store.data().garments.size());
    }
    fs::remove_all(folder);
}
BENCHMARK(Load)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
