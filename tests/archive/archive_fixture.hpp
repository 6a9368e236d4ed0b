#pragma once
// Helpers of the backup tests: a scratch folder, small real images, libraries with photos, and
// archives written entry by entry so that tests can break them on purpose.

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_contents.hpp"
#include "archive/stored_zip.hpp"
#include "model/library.hpp"
#include "model/photo_paths.hpp"
#include "platform/image/bitmap.hpp"
#include "platform/image/codec.hpp"
#include "platform/json/writer.hpp"

namespace brindlery::archive::testing {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "backup-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline std::string readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeBytes(const std::filesystem::path& file, const Bytes& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::span<const std::uint8_t> spanOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A PNG of the given size; `shade` makes two images of one size differ.
inline Bytes png(int width = 4, int height = 3, std::uint8_t shade = 0x40) {
    platform::image::Bitmap bitmap = platform::image::makeBitmap(width, height);
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
        bitmap.pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 0xFF : shade + i % 7);
    }
    return platform::image::encodePng(bitmap);
}

inline Bytes jpeg(int width = 16, int height = 16) {
    platform::image::Bitmap bitmap = platform::image::makeBitmap(width, height);
    for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) bitmap.pixels[i] = static_cast<std::uint8_t>(i * 13);
    return platform::image::encodeJpeg(bitmap, 0.8);
}

// The PNG announced as an animation of two frames (an acTL chunk right after IHDR).
inline Bytes twoFramePng() {
    Bytes bytes = png();
    const Bytes acTL{0, 0, 0, 8, 'a', 'c', 'T', 'L', 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.begin() + 8 + 25, acTL.begin(), acTL.end());
    return bytes;
}

// A smallest GIF (one white pixel).
inline Bytes gif() {
    return {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0x21, 0xF9, 4, 0, 0, 0, 0,
        0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0, 0x3B};
}

inline model::Garment garment(std::string id, std::optional<std::string> photo = std::nullopt) {
    model::Garment g;
    g.id = std::move(id);
    g.name = "Pièce " + g.id;
    g.photo = std::move(photo);
    return g;
}

// A library of `count` garments, each with its own photo "g<i>.png".
inline model::LibraryData libraryWithPhotos(int count) {
    model::LibraryData library;
    for (int i = 0; i < count; ++i) library.garments.push_back(garment("g" + std::to_string(i), "g" + std::to_string(i) + ".png"));
    return library;
}

// The archive of an export, built without the export's own check, so that a test can hand the
// import a library or a catalogue the export would never write.
struct RawBackup {
    model::LibraryData library;
    std::optional<std::vector<model::Garment>> garments;  // "garments.json", the library's when empty
    std::optional<std::string> catalogue;                 // "catalogue.csv", the export's when empty
    std::vector<std::pair<std::string, Bytes>> photos;    // names without "Photos/"

    Bytes zip() const {
        platform::json::WriteOptions options;
        options.pretty = true;
        options.escapeSlashes = false;
        const auto& list = garments ? *garments : library.garments;
        nlohmann::json array = nlohmann::json::array();
        for (const auto& g : list) array.push_back(model::toJson(g));
        const std::string libraryJSON = platform::json::write(model::toJson(library), options);
        const std::string garmentsJSON = platform::json::write(array, options);
        const std::string csv = catalogue ? *catalogue : ArchiveContents::csv(list, false);
        StoredZIP writer;
        writer.append("brindlery.json", spanOf(libraryJSON));
        writer.append("garments.json", spanOf(garmentsJSON));
        writer.append("catalogue.csv", spanOf(csv));
        writer.append("Photos/", {});
        for (const auto& [name, data] : photos) writer.append("Photos/" + name, data);
        return writer.finish();
    }
};

// The raw backup of `library` with a valid PNG for every photo its pieces name.
inline RawBackup rawBackupOf(const model::LibraryData& library) {
    RawBackup raw;
    raw.library = library;
    std::set<std::string> names;
    std::vector<const model::Garment*> pieces;
    for (const auto& g : library.garments) pieces.push_back(&g);
    if (library.trash) {
        for (const auto& d : *library.trash) pieces.push_back(&d.piece);
    }
    for (const auto* p : pieces) {
        for (const auto* n : {&p->photo, &p->originalPhoto, &p->editedPhoto}) {
            if (*n) names.insert(**n);
        }
    }
    std::uint8_t shade = 0;
    for (const auto& name : names) raw.photos.emplace_back(name, png(4, 3, shade += 3));
    return raw;
}

// Writes every photo of `raw` into documents/Photos, as the store would hold them.
inline void storePhotos(const std::filesystem::path& documents, const RawBackup& raw) {
    for (const auto& [name, data] : raw.photos) writeBytes(documents / "Photos" / name, data);
}

inline ArchiveContents::Locate locateIn(const std::filesystem::path& documents) {
    return [documents](const model::Garment& g) -> std::optional<std::filesystem::path> {
        if (!g.photo) return std::nullopt;
        return model::photoPath(documents, *g.photo);
    };
}

}  // namespace brindlery::archive::testing
