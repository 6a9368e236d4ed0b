#include "platform/image/codec.hpp"

#include "platform/image/internal.hpp"

namespace brindlery::platform::image {

namespace {

// The stored pixels (not yet turned), after the header checks. `minLongestSide` 0 asks for full size.
Bitmap decodeStored(std::span<const std::uint8_t> data, const DecodeLimits& limits, int minLongestSide) {
    ImageInfo info = probe(data);
    if (info.pixelCount() > limits.maxPixels) throw ImageError(ImageIssue::tooLarge);
    // Every decoder addresses rows with int; the cap above normally keeps far below this.
    if (info.width > 0x1fffffffu || info.height > 0x7fffffffu) throw ImageError(ImageIssue::tooLarge);
    switch (info.type) {
        case ImageType::png: return detail::decodePng(data);
        case ImageType::jpeg: return detail::decodeJpeg(data, info, minLongestSide);
        case ImageType::heic:
        case ImageType::heif: return detail::decodeHeif(data, limits);
        case ImageType::webp: return detail::decodeWebp(data, info);
        case ImageType::gif: return detail::decodeGif(data, limits);
        case ImageType::other: break;
    }
    throw ImageError(ImageIssue::unsupported);
}

}  // namespace

Bitmap decode(std::span<const std::uint8_t> data, const DecodeLimits& limits) {
    Bitmap stored = decodeStored(data, limits, 0);
    if (stored.orientation == Orientation::up) return stored;
    return upright(stored);
}

Bitmap thumbnail(std::span<const std::uint8_t> data, int maxSide, const DecodeLimits& limits) {
    if (maxSide < 1) throw ImageError(ImageIssue::badRequest);
    return thumbnail(decodeStored(data, limits, maxSide), maxSide);
}

}  // namespace brindlery::platform::image
