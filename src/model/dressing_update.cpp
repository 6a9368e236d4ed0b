// Saving a garment, with its new photo when one is given.

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "model/dressing.hpp"
#include "model/photo_paths.hpp"
#include "platform/base/error.hpp"
#include "platform/crypto/random.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/file_names.hpp"
#include "platform/files/files.hpp"
#include "platform/image/bitmap.hpp"
#include "platform/image/codec.hpp"

namespace brindlery::model {

namespace files = platform::files;

namespace {

// Writes `image` as a new PNG under a fresh name in `photos`; returns the file written.
std::filesystem::path writeNewPhoto(const std::filesystem::path& photos, const platform::image::Bitmap& image) {
    files::createFolders(photos);
    const std::string name = platform::crypto::makeUUID() + ".png";
    Bytes png;
    try {
        png = platform::image::encodePng(image);
    } catch (const std::exception&) {
        throw Error<files::FileIssue>(files::FileIssue::unknownWrite);
    }
    const std::filesystem::path file = files::childPath(photos, name);
    files::writeAtomically(file, png);
    return file;
}

}  // namespace

void Dressing::update(const Garment& garment, const platform::image::Bitmap* image) {
    if (data_.trash && std::any_of(data_.trash->begin(), data_.trash->end(),
                                   [&](const DiscardedGarment& d) { return d.piece.id == garment.id; })) {
        fail(std::string(dressing_text::pieceInTrash));
        return;
    }
    Garment copy = garment;
    std::optional<std::filesystem::path> newPhoto;
    if (image) {
        try {
            newPhoto = writeNewPhoto(folder_ / std::string(photosFolderName), *image);
        } catch (const std::exception& error) {
            fail(std::string(dressing_text::photoNotSaved) + error.what());
            return;
        }
        copy.photo = newPhoto->filename().string();
    }
    const bool written = commit([&](LibraryData& library) {
        auto& garments = library.garments;
        const auto same = std::find_if(garments.begin(), garments.end(),
                                       [&](const Garment& g) { return g.id == copy.id; });
        if (same != garments.end()) {
            *same = copy;
        } else {
            garments.insert(garments.begin(), copy);
        }
    });
    // No garment refers to a photo whose change was refused: leaving it would only fill the folder
    // with files nothing shows, exports or cleans up.
    if (!written && newPhoto) {
        try {
            files::removeFile(*newPhoto);
        } catch (const std::exception&) {
            // The refusal is what the user must see; a file left over is harmless.
        }
    }
}

}  // namespace brindlery::model
