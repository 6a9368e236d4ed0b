// The cost of one durable settings or library save, and of hashing a photo-sized buffer.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "platform/crypto/digest.hpp"
#include "platform/files/files.hpp"

namespace {

using namespace brindlery;
namespace fs = std::filesystem;

// Times a file write and a SHA-256 digest on the same kind of buffer, 2 MiB of computed bytes. The
// buffer is filled before the loop, so only the write or the digest is measured, and both report
// bytes per second.
Bytes sample(std::size_t size) {
    Bytes bytes(size);
    // The product is shifted first and then cut to 8 bits: i = 1 gives 0x9E, i = 2 gives 0x3C.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    return bytes;
}

void AtomicWrite2MB(benchmark::State& state) {
    // mkdtemp replaces the X characters in place, so the string must be writable.
    std::string pattern = (fs::temp_directory_path() / "brindlery-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = pattern;
    const Bytes bytes = sample(2u << 20);
    // The same path is used each time, so every pass after the first replaces an existing file.
    for (auto _ : state) platform::files::writeAtomically(folder / "library.json", bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
    fs::remove_all(folder);
}
BENCHMARK(AtomicWrite2MB)->Unit(benchmark::kMillisecond);

void Sha256Of2MB(benchmark::State& state) {
    const Bytes bytes = sample(2u << 20);
    for (auto _ : state) benchmark::DoNotOptimize(platform::crypto::sha256(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(Sha256Of2MB)->Unit(benchmark::kMicrosecond);

}  // namespace
