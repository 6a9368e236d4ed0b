#pragma once
// Decoding (PNG, JPEG, HEIC/HEIF, WebP, first frame of a GIF), thumbnails and encoding (PNG, JPEG).
//
// Every decode probes the headers first and refuses an image whose width × height exceeds
// `DecodeLimits::maxPixels` before a single pixel is decoded. Malformed or hostile bytes end in
// `Error<ImageIssue>`, never in a crash or a hang. The result is always the full image (never a
// thumbnail embedded in the file), upright: the file's orientation is applied.

#include <cstdint>
#include <span>

#include "platform/base/bytes.hpp"
#include "platform/image/bitmap.hpp"

namespace brindlery::platform::image {

struct DecodeLimits {
    std::uint64_t maxPixels = 100'000'000;
    bool operator==(const DecodeLimits&) const = default;
};

// The whole image at its full size, upright.
Bitmap decode(std::span<const std::uint8_t> data, const DecodeLimits& limits = {});

// The image upright with its longest side at most `maxSide` pixels, aspect kept, never enlarged.
// JPEG is decoded straight at a reduced DCT scale when that saves work; the final size comes from
// an area-averaging resample.
Bitmap thumbnail(std::span<const std::uint8_t> data, int maxSide, const DecodeLimits& limits = {});

// PNG of the upright bitmap. The same pixels always give the same bytes: fixed compression level and
// filters, no time or text chunk. A bitmap without transparency is written as RGB.
Bytes encodePng(const Bitmap& bitmap);

// Baseline JPEG (JFIF) of the upright bitmap at `quality` 0…1; alpha is ignored, so callers that
// care flatten the bitmap onto a background first.
Bytes encodeJpeg(const Bitmap& bitmap, double quality);

}  // namespace brindlery::platform::image
