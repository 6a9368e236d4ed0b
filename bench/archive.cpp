// The backup of a large wardrobe: 500 garments, each with its own photo of about 200 kB (100 MB in
// all). Measured: the export (archive build plus its own import check), the import check alone,
// and the container write compared with Info-ZIP's `zip -0` on the same files in the same run.

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_contents.hpp"
#include "archive/dressing_restore.hpp"
#include "archive/stored_zip.hpp"
#include "model/photo_paths.hpp"
#include "platform/files/files.hpp"
#include "platform/image/codec.hpp"

extern char** environ;

using namespace brindlery;
namespace fs = std::filesystem;

namespace {

constexpr int garmentCount = 500;

// A camera-like JPEG: noise does not compress, so 1000 × 700 pixels come to about 200 kB.
Bytes photoBytes(int seed) {
    platform::image::Bitmap bitmap = platform::image::makeBitmap(1000, 700);
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(seed);
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        bitmap.pixels[i] = i % 4 == 3 ? 0xFF : static_cast<std::uint8_t>(96 + (state & 63) + (i / 4000) % 64);
    }
    return platform::image::encodeJpeg(bitmap, 0.75);
}

struct Wardrobe {
    fs::path documents;
    model::LibraryData library;
    std::uint64_t photoBytes = 0;

    Wardrobe() {
        std::string pattern = (fs::temp_directory_path() / "archive-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        documents = pattern;
        platform::files::createFolders(documents / "Photos");
        // A handful of distinct photos, each written under many names: the archive work is the same.
        std::vector<Bytes> photos;
        for (int i = 0; i < 8; ++i) photos.push_back(::photoBytes(i));
        for (int i = 0; i < garmentCount; ++i) {
            model::Garment g;
            g.id = "G-" + std::to_string(i);
            g.name = "Pièce numéro " + std::to_string(i);
            g.brand = "Marque";
            g.color = "bleu nuit";
            g.notes = "Lavage à 30 °C, https://exemple.fr/p/" + std::to_string(i);
            g.photo = "0F3C9A2E-5B7D-4C1A-9E8F-" + std::to_string(100000000000 + i) + ".jpg";
            const Bytes& bytes = photos[static_cast<std::size_t>(i) % photos.size()];
            platform::files::writeAtomically(documents / "Photos" / *g.photo, bytes);
            photoBytes += bytes.size();
            library.garments.push_back(std::move(g));
        }
    }
    ~Wardrobe() {
        std::error_code ignored;
        fs::remove_all(documents, ignored);
    }
    archive::ArchiveContents::Locate locate() const {
        return [folder = documents](const model::Garment& g) -> std::optional<fs::path> {
            if (!g.photo) return std::nullopt;
            return model::photoPath(folder, *g.photo);
        };
    }
};

Wardrobe& wardrobe() {
    static Wardrobe instance;
    return instance;
}

void ArchiveExport(benchmark::State& state) {
    Wardrobe& w = wardrobe();
    std::size_t size = 0;
    for (auto _ : state) {
        const Bytes bytes = archive::ArchiveContents::build(w.library, w.locate());
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}
BENCHMARK(ArchiveExport)->Unit(benchmark::kMillisecond)->Iterations(3);

void ArchiveImportCheck(benchmark::State& state) {
    Wardrobe& w = wardrobe();
    const auto bytes = std::make_shared<const Bytes>(archive::ArchiveContents::build(w.library, w.locate()));
    for (auto _ : state) {
        const archive::DressingRestore restore{bytes};
        benchmark::DoNotOptimize(restore.photos().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes->size()));
}
BENCHMARK(ArchiveImportCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

// The container alone, as `zip -0` does it: read each photo, CRC it, lay out the archive and write
// it to a file.
double writeOurs(const Wardrobe& w, const fs::path& out) {
    const auto start = std::chrono::steady_clock::now();
    archive::StoredZIP zip;
    zip.reserve(static_cast<std::size_t>(w.photoBytes) + 1'000'000);
    for (const auto& g : w.library.garments) {
        const Bytes bytes = platform::files::readFile(w.documents / "Photos" / *g.photo, archive::maxPhotoEntryBytes);
        zip.append("Photos/" + *g.photo, bytes);
    }
    const Bytes archive = zip.finish();
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    file.close();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double writeInfoZip(const Wardrobe& w, const fs::path& out) {
    std::error_code ignored;
    fs::remove(out, ignored);
    const std::string target = out.string();
    const char* argv[] = {"zip", "-0", "-q", "-r", target.c_str(), "Photos", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, w.documents.c_str());
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "zip", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both writers on the same files, alternately, so that the page cache serves both alike. The
// counter "ratio" is our time over zip's: at most 1 means we write at least as fast.
void ArchiveContainerWriteVersusZip(benchmark::State& state) {
    Wardrobe& w = wardrobe();
    const fs::path ours = w.documents / "ours.zip";
    const fs::path theirs = w.documents / "theirs.zip";
    double oursTotal = 0;
    double zipTotal = 0;
    writeOurs(w, ours);  // warm the cache
    for (auto _ : state) {
        const double a = writeOurs(w, ours);
        const double b = writeInfoZip(w, theirs);
        if (b < 0) {
            state.SkipWithError("zip -0 did not run (is Info-ZIP installed?)");
            return;
        }
        oursTotal += a;
        zipTotal += b;
        state.SetIterationTime(a);
    }
    state.counters["ours_ms"] = 1000 * oursTotal / static_cast<double>(state.iterations());
    state.counters["zip_ms"] = 1000 * zipTotal / static_cast<double>(state.iterations());
    state.counters["ratio"] = oursTotal / zipTotal;
}
BENCHMARK(ArchiveContainerWriteVersusZip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
