#pragma once
// Pieces shared by the codec files of this folder; not part of the layer's interface.

#include <cstdint>
#include <span>
#include <utility>

#include "platform/image/bitmap.hpp"
#include "platform/image/codec.hpp"
#include "platform/image/probe.hpp"

namespace brindlery::platform::image::detail {

using Data = std::span<const std::uint8_t>;

// Decoders return the stored pixels with `orientation` set; nothing is turned yet.
Bitmap decodePng(Data data);
// `minLongestSide` > 0 lets the decoder use a reduced DCT scale whose longest side stays at least that.
Bitmap decodeJpeg(Data data, const ImageInfo& info, int minLongestSide);
Bitmap decodeHeif(Data data, const DecodeLimits& limits);
Bitmap decodeWebp(Data data, const ImageInfo& info);
Bitmap decodeGif(Data data, const DecodeLimits& limits);

// Header readers that need a library.
Orientation exifOrientation(Data exifPayload);
bool probeHeif(Data data, ImageInfo& info);
bool probeWebpFeatures(Data data, ImageInfo& info);

// The size that fits in `maxSide` with the aspect kept, never larger than the source, at least 1×1.
std::pair<int, int> fittedSize(int width, int height, int maxSide);
// Area-averaged resample; transparent images are premultiplied for the average so edges keep colour.
Bitmap resized(const Bitmap& bitmap, int width, int height);
// Checks that a bitmap's fields agree with its buffer; throws `badRequest` otherwise.
void validate(const Bitmap& bitmap);

inline std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
inline std::uint32_t be16(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 8) | p[1]; }
inline std::uint32_t le32(const std::uint8_t* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}
inline std::uint32_t le16(const std::uint8_t* p) { return (std::uint32_t{p[1]} << 8) | p[0]; }

}  // namespace brindlery::platform::image::detail
