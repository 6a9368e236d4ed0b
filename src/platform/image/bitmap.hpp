#pragma once
// Decoded pixels in memory, and the eight orientations a stored image can carry.
//
// A `Bitmap` holds 8-bit RGBA pixels, row after row, `bytesPerRow` bytes apart (at least width × 4).
// Alpha is straight, not premultiplied: that is what PNG stores, so a bitmap survives an encode and
// decode round trip unchanged. Code that blends premultiplies on its own side.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/base/bytes.hpp"
#include "platform/image/image_issue.hpp"

namespace brindlery::platform::image {

// How the stored pixels must be turned to be seen upright, in EXIF order (EXIF value = index + 1).
enum class Orientation {
    up,             // 1: as stored
    upMirrored,     // 2: mirrored left to right
    down,           // 3: turned half a turn
    downMirrored,   // 4: mirrored top to bottom
    leftMirrored,   // 5: mirrored along the main diagonal
    right,          // 6: shown after a quarter turn clockwise
    rightMirrored,  // 7: mirrored along the other diagonal
    left,           // 8: shown after a quarter turn counter-clockwise
};

inline constexpr std::array<Orientation, 8> orientationCases{Orientation::up, Orientation::upMirrored,
    Orientation::down, Orientation::downMirrored, Orientation::leftMirrored, Orientation::right,
    Orientation::rightMirrored, Orientation::left};
template <>
inline constexpr std::span<const Orientation> allCases<Orientation> = orientationCases;

std::string_view rawValue(Orientation orientation);
template <>
std::optional<Orientation> fromRaw<Orientation>(std::string_view raw);
int exifValue(Orientation orientation);
std::optional<Orientation> fromExif(int value);
// True for the four orientations that swap width and height when applied.
bool swapsSides(Orientation orientation);

struct Bitmap {
    int width = 0;
    int height = 0;
    std::size_t bytesPerRow = 0;
    Bytes pixels;  // RGBA8, straight alpha, at least bytesPerRow × height bytes
    Orientation orientation = Orientation::up;

    // What the bitmap costs in a cache: bytes per row × height.
    std::size_t cost() const { return bytesPerRow * static_cast<std::size_t>(height); }
    bool operator==(const Bitmap&) const = default;
};

// A blank (fully transparent) bitmap with tightly packed rows. Throws `badRequest` for a size below 1.
Bitmap makeBitmap(int width, int height);

// The same picture with its orientation applied: upright pixels, `orientation` up.
Bitmap upright(const Bitmap& bitmap);

// Upright, then reduced so that its longest side is at most `maxSide` (aspect kept, never enlarged).
Bitmap thumbnail(const Bitmap& bitmap, int maxSide);

}  // namespace brindlery::platform::image
