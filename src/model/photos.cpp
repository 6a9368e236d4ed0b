/*
 * Serves decoded garment photos from one shared cache. A request looks up the name and side first;
 * on a miss it resolves the file, reads it, makes a thumbnail and stores that before returning it.
 * A hit thus never touches the file system.
 */
#include "model/photos.hpp"

#include <charconv>
#include <exception>

#include "model/photo_paths.hpp"
#include "platform/files/files.hpp"
#include "platform/image/codec.hpp"

namespace brindlery::model::Photos {

namespace image_layer = platform::image;

image_layer::ImageCache& pool() {
    static image_layer::ImageCache cache(poolCostLimit);
    return cache;
}

std::optional<std::filesystem::path> path(const Garment& garment, const std::filesystem::path& documents) {
    if (!garment.photo) return std::nullopt;
    return photoPath(documents, *garment.photo);
}

std::string cacheKey(std::string_view name, int side) {
    // Built by hand: this runs for every garment tile on every redraw.
    char digits[16];
    // The longest int, -2147483648, takes 11 characters, so 16 always suffice and the error result
    // needs no check.
    const auto end = std::to_chars(digits, digits + sizeof digits, side).ptr;
    std::string key;
    key.reserve(name.size() + 1 + static_cast<std::size_t>(end - digits));
    key.append(name);
    key.push_back('-');
    key.append(digits, end);
    return key;
}

std::shared_ptr<const image_layer::Bitmap> image(const Garment& garment, int side,
                                                 const std::filesystem::path& documents) {
    if (!garment.photo || side < 1) return nullptr;
    const std::string key = cacheKey(*garment.photo, side);
    image_layer::ImageCache& cache = pool();
    // The name is checked only after a miss, in path(), because the insert below is reached only
    // by names that passed.
    if (auto hit = cache.find(key)) return hit;

    const auto file = path(garment, documents);
    if (!file) return nullptr;
    try {
        const Bytes bytes = platform::files::readFile(*file, maxPhotoFileBytes);
        auto made = std::make_shared<const image_layer::Bitmap>(image_layer::thumbnail(bytes, side));
        cache.insert(key, made);
        return made;
    } catch (const std::exception&) {
        // A missing or unreadable photo is shown as no photo; the screens draw their own fallback.
        return nullptr;
    }
}

}  // namespace brindlery::model::Photos
