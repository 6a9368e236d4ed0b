// Garment tiles ask for their thumbnail on every redraw: the cache hit (key build plus lookup) is
// the path that must stay cheap.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/photos.hpp"
#include "platform/files/files.hpp"
#include "platform/image/codec.hpp"

using namespace brindlery;
namespace fs = std::filesystem;

namespace {

// 10,000 hits spread over 200 garments at the sides the screens use, all cached beforehand.
void PhotosImageCacheHits(benchmark::State& state) {
    std::string pattern = (fs::temp_directory_path() / "photos-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("mkdtemp");
        return;
    }
    const fs::path documents = pattern;
    platform::files::createFolders(documents / "Photos");
    const Bytes png = platform::image::encodePng(platform::image::makeBitmap(64, 64));
    std::vector<model::Garment> garments(200);
    for (std::size_t i = 0; i < garments.size(); ++i) {
        garments[i].id = std::to_string(i);
        garments[i].photo = "0F3C9A2E-5B7D-4C1A-9E8F-" + std::to_string(100000000000 + i) + ".png";
        platform::files::writeAtomically(documents / "Photos" / *garments[i].photo, png);
    }
    const int sides[] = {96, 230, 360, 720};
    for (const auto& g : garments)
        for (int side : sides) model::Photos::image(g, side, documents);

    for (auto _ : state) {
        for (int i = 0; i < 10'000; ++i) {
            const auto& g = garments[static_cast<std::size_t>(i) % garments.size()];
            benchmark::DoNotOptimize(model::Photos::image(g, sides[i % 4], documents));
        }
    }
    state.SetItemsProcessed(state.iterations() * 10'000);
    std::error_code ignored;
    fs::remove_all(documents, ignored);
}
BENCHMARK(PhotosImageCacheHits)->Unit(benchmark::kMicrosecond);

}  // namespace
