#pragma once
// What an image file is, read from its headers alone: no pixel is decoded here.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/image/bitmap.hpp"
#include "platform/image/image_issue.hpp"

namespace brindlery::platform::image {

enum class ImageType {
    png,
    jpeg,
    heic,
    heif,
    webp,
    gif,
    other,  // an image container we recognise but do not decode (AVIF and other ISO media brands)
};

inline constexpr std::array<ImageType, 7> imageTypeCases{ImageType::png, ImageType::jpeg, ImageType::heic,
    ImageType::heif, ImageType::webp, ImageType::gif, ImageType::other};
template <>
inline constexpr std::span<const ImageType> allCases<ImageType> = imageTypeCases;

std::string_view rawValue(ImageType type);
template <>
std::optional<ImageType> fromRaw<ImageType>(std::string_view raw);
// The uniform type identifier other parts of the system compare against ("public.png", …).
std::string_view typeIdentifier(ImageType type);

struct ImageInfo {
    ImageType type = ImageType::other;
    int frameCount = 1;        // APNG frames from acTL, WebP ANMF frames, GIF images, HEIF top-level images
    std::uint32_t width = 0;   // stored pixel width, before `orientation` is applied
    std::uint32_t height = 0;  // stored pixel height
    Orientation orientation = Orientation::up;  // EXIF for JPEG; HEIF transforms are applied by the decoder
    bool complete = false;     // false for truncated data (a PNG without IEND, a JPEG without EOI, …)

    std::uint64_t pixelCount() const { return std::uint64_t{width} * height; }
    bool operator==(const ImageInfo&) const = default;
};

// Reads the headers. Throws `notAnImage` when the bytes are no image we recognise or their size
// cannot be read. Never decodes pixels; its work is linear in the size of the data.
ImageInfo probe(std::span<const std::uint8_t> data);

}  // namespace brindlery::platform::image
