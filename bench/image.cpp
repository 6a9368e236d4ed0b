// Garment photo paths: thumbnails of camera-sized files, cache hits and the PNG written on save.

#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/image/codec.hpp"
#include "platform/image/image_cache.hpp"

using namespace brindlery;
using namespace brindlery::platform::image;

namespace {

// Smooth shading plus a little noise, so the codecs see something like a photo rather than flat colour.
Bitmap photoLike(int width, int height) {
    Bitmap b = makeBitmap(width, height);
    // A fixed seed gives the same pixels on every run, so timings stay comparable.
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        // Rows are found through bytesPerRow rather than width * 4, so the code also holds when
        // rows are padded.
        std::uint8_t* row = b.pixels.data() + b.bytesPerRow * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top four bits give 0 to 15, so the noise runs from -8 to 7.
            int noise = static_cast<int>(seed >> 28) - 8;
            // Red rises from left to right and green from top to bottom. The clamp is needed at
            // the edges: x = 0 with noise -8 would otherwise wrap to 248.
            row[x * 4 + 0] = static_cast<std::uint8_t>(std::clamp(x * 255 / width + noise, 0, 255));
            row[x * 4 + 1] = static_cast<std::uint8_t>(std::clamp(y * 255 / height + noise, 0, 255));
            row[x * 4 + 2] = static_cast<std::uint8_t>(std::clamp(128 + static_cast<int>(60 * std::sin(x * 0.01)), 0, 255));
            row[x * 4 + 3] = 255;
        }
    }
    return b;
}

// Encoded once, at the first call, and shared by both JPEG benchmarks, which therefore read
// identical bytes. They fetch it before their loops, so the costly encoding is not timed.
const Bytes& cameraJpeg() {
    static const Bytes bytes = encodeJpeg(photoLike(4032, 3024), 0.9);
    return bytes;
}

const Bytes& largePng() {
    static const Bytes bytes = encodePng(photoLike(4000, 3000));
    return bytes;
}

void ThumbnailJpeg360(benchmark::State& state) {
    const Bytes& jpeg = cameraJpeg();
    for (auto _ : state) benchmark::DoNotOptimize(thumbnail(jpeg, 360));
}
BENCHMARK(ThumbnailJpeg360)->Unit(benchmark::kMillisecond);

// The same result without DCT scaling: full decode, then the resample.
void FullDecodeThenResizeJpeg360(benchmark::State& state) {
    const Bytes& jpeg = cameraJpeg();
    // The decoded bitmap is a temporary, so allocating and freeing about 12 million pixels counts
    // in each pass.
    for (auto _ : state) benchmark::DoNotOptimize(thumbnail(decode(jpeg), 360));
}
BENCHMARK(FullDecodeThenResizeJpeg360)->Unit(benchmark::kMillisecond);

void ThumbnailPng12Mp360(benchmark::State& state) {
    const Bytes& png = largePng();
    for (auto _ : state) benchmark::DoNotOptimize(thumbnail(png, 360));
}
BENCHMARK(ThumbnailPng12Mp360)->Unit(benchmark::kMillisecond);

void CacheHit(benchmark::State& state) {
    ImageCache cache(64u << 20);
    for (int i = 0; i < 200; ++i) {
        // 200 bitmaps of 96 × 96 pixels at 4 bytes each come to about 7.4 MB, far below the 64 <<
        // 20 given to the cache.
        cache.insert("photo-" + std::to_string(i) + "-96", std::make_shared<const Bitmap>(makeBitmap(96, 96)));
    }
    // The key is one of those inserted above and is built outside the loop, so string formatting
    // is not part of the lookup time.
    const std::string key = "photo-117-96";
    for (auto _ : state) benchmark::DoNotOptimize(cache.find(key));
}
BENCHMARK(CacheHit);

void EncodePng1024(benchmark::State& state) {
    Bitmap b = photoLike(1024, 1024);
    for (auto _ : state) benchmark::DoNotOptimize(encodePng(b));
}
BENCHMARK(EncodePng1024)->Unit(benchmark::kMillisecond);

}  // namespace
