// Writes a backup ZIP the way the export does, for the end-to-end restore: three garments (a top
// with a photo, a bottom, shoes), built by ArchiveContents::build so the file is exactly what the
// program itself hands out. Usage: e2e_backup_maker <output.zip>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>

#include "archive/archive_contents.hpp"
#include "model/library.hpp"
#include "platform/image/bitmap.hpp"
#include "platform/image/codec.hpp"

using namespace brindlery;

namespace {

// Colour, warmth and formality are the same for the three garments, so only the id, the name and
// the category tell them apart in the restored library.
model::Garment garment(std::string id, std::string name, model::Category category) {
    model::Garment g;
    g.id = std::move(id);
    g.name = std::move(name);
    g.category = category;
    g.color = "bleu";
    g.warmth = 2;
    g.formality = 2;
    return g;
}

// One check after the write covers a failed open too: writing to a stream that did not open leaves
// it in a failed state, and the caller gets an exception.
void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: e2e_backup_maker <output.zip>\n";
        return 2;
    }
    const std::filesystem::path output = argv[1];
    // The photo folder sits beside the output and takes its name from it: out.zip gives
    // out.zip.photos.
    const std::filesystem::path photos = output.parent_path() / (output.filename().string() + ".photos");
    try {
        // This also creates the folder the output goes into, since both share the same parent, so
        // it has to come before the ZIP is written.
        std::filesystem::create_directories(photos);
        platform::image::Bitmap bitmap = platform::image::makeBitmap(6, 8);
        // Every fourth byte is 0xFF and the others cycle through 0x30 to 0x3A: byte 3 is 0xFF,
        // byte 4 is 0x34, byte 12 is 0x31.
        for (std::size_t i = 0; i < bitmap.pixels.size(); ++i)
            bitmap.pixels[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 0xFF : 0x30 + i % 11);
        writeBytes(photos / "t1.png", platform::image::encodePng(bitmap));

        model::LibraryData library;
        library.garments = {garment("t1", "Chemise lin", model::Category::top),
                            garment("b1", "Chino sable", model::Category::bottom),
                            garment("s1", "Mocassins cognac", model::Category::shoes)};
        library.garments[0].photo = "t1.png";
        const Bytes zip = archive::ArchiveContents::build(
            library, [&photos](const model::Garment& g) -> std::optional<std::filesystem::path> {
                // The bottom and the shoes take this way out; only the top has a file name, which
                // is relative to the photo folder.
                if (!g.photo) return std::nullopt;
                return photos / *g.photo;
            });
        writeBytes(output, zip);
        std::filesystem::remove_all(photos);
    } catch (const std::exception& e) {
        // Removing a folder that was never created is not an error, so this also works when the
        // failure came before the photo was written.
        std::filesystem::remove_all(photos);
        std::cerr << "e2e_backup_maker: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
