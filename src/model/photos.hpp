#pragma once
// Garment photos: finding a garment's photo file and handing out small, upright, decoded images of
// it through one cache shared by the whole program.
//
// Every screen that shows a garment asks here for the side it needs; the cache keeps one entry per
// photo and side, charged by its decoded size. A photo name is never reused for other bytes (every
// new photo gets a new name), so an entry stays valid for the whole run and nothing removes entries
// on purpose. Safe to call from any thread.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/garment.hpp"
#include "platform/image/bitmap.hpp"
#include "platform/image/image_cache.hpp"

namespace brindlery::model::Photos {

inline constexpr std::size_t poolCostLimit = 64u * 1024u * 1024u;
// A photo file larger than this is not read for display: no photo the program writes or restores
// comes near it, and reading it whole must not exhaust memory.
inline constexpr std::size_t maxPhotoFileBytes = 256u * 1024u * 1024u;

// The shared cache, created on first use.
platform::image::ImageCache& pool();

// The file of the garment's current photo inside `documents`: "Photos/<name>" when it exists there,
// else "Seed/Photos/<name>" (not checked). Nothing without a photo or with a name that is not a safe
// bare file name.
std::optional<std::filesystem::path> path(const Garment& garment, const std::filesystem::path& documents);

// "<name>-<side>": the cache key of a photo asked at `side` pixels.
std::string cacheKey(std::string_view name, int side);

// The garment's photo, upright, with width and height at most `side` pixels, from the cache or
// decoded now and cached. Null when there is no photo, no file, or bytes that do not decode; a
// failure caches nothing, so the next call tries the file again.
std::shared_ptr<const platform::image::Bitmap> image(const Garment& garment, int side,
                                                     const std::filesystem::path& documents);

}  // namespace brindlery::model::Photos
