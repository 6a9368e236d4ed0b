/*
 * Converts orientations to and from names and EXIF numbers, and allocates, resamples and turns
 * RGBA bitmaps with OpenCV. The matrices made by view() share the bitmap's own memory, so public
 * operations validate the geometry before building one. A thumbnail is fitted, resampled with its
 * orientation kept, and only then turned upright.
 */
#include "platform/image/bitmap.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/image/internal.hpp"

namespace brindlery::platform::image {

std::string_view rawValue(Orientation orientation) {
    switch (orientation) {
        case Orientation::up: return "up";
        case Orientation::upMirrored: return "upMirrored";
        case Orientation::down: return "down";
        case Orientation::downMirrored: return "downMirrored";
        case Orientation::leftMirrored: return "leftMirrored";
        case Orientation::right: return "right";
        case Orientation::rightMirrored: return "rightMirrored";
        case Orientation::left: return "left";
    }
    return {};
}

// The exact inverse of rawValue, found by trying each case; the comparison is case-sensitive, so
// "upmirrored" gives nothing.
template <>
std::optional<Orientation> fromRaw<Orientation>(std::string_view raw) {
    for (auto o : allCases<Orientation>) {
        if (rawValue(o) == raw) return o;
    }
    return std::nullopt;
}

// Relies on the enumerators staying in EXIF order: up is index 0 and gives 1, left is index 7 and
// gives 8.
int exifValue(Orientation orientation) { return static_cast<int>(orientation) + 1; }

std::optional<Orientation> fromExif(int value) {
    // The range test guards the array index below: 6 reads index 5, which is right, while 0 would
    // wrap to a huge index.
    if (value < 1 || value > 8) return std::nullopt;
    return orientationCases[static_cast<std::size_t>(value - 1)];
}

bool swapsSides(Orientation orientation) {
    return orientation == Orientation::leftMirrored || orientation == Orientation::right ||
           orientation == Orientation::rightMirrored || orientation == Orientation::left;
}

Bitmap makeBitmap(int width, int height) {
    // Rows past 2^31 bytes are refused by every codec we use; keep the same bound here.
    if (width < 1 || height < 1 || width > std::numeric_limits<int>::max() / 4) {
        throw ImageError(ImageIssue::badRequest);
    }
    Bitmap b;
    b.width = width;
    b.height = height;
    b.bytesPerRow = static_cast<std::size_t>(width) * 4;
    // Zero in all four channels means transparent black. The GIF decoder counts on this for the
    // parts of its canvas that no pixel covers.
    b.pixels.assign(b.bytesPerRow * static_cast<std::size_t>(height), 0);
    return b;
}

namespace {

// No pixels are copied, so the bitmap must outlive the matrix. The const_cast is there because
// cv::Mat takes a mutable pointer; a view of a const bitmap must only be read.
cv::Mat view(const Bitmap& b) {
    return cv::Mat(b.height, b.width, CV_8UC4, const_cast<std::uint8_t*>(b.pixels.data()), b.bytesPerRow);
}

Bitmap fromMat(const cv::Mat& m) {
    Bitmap b = makeBitmap(m.cols, m.rows);
    cv::Mat dst = view(b);
    // The copy lands in b only because dst already has the same size and type. With another type
    // OpenCV would allocate a new buffer and b would stay blank, so m must be 8-bit with four
    // channels.
    m.copyTo(dst);
    return b;
}

bool opaque(const Bitmap& b) {
    for (int y = 0; y < b.height; ++y) {
        const std::uint8_t* row = b.pixels.data() + b.bytesPerRow * static_cast<std::size_t>(y);
        for (int x = 0; x < b.width; ++x) {
            if (row[x * 4 + 3] != 255) return false;
        }
    }
    return true;
}

}  // namespace

namespace detail {

// The row length is tested before it is used as a divisor, so it can't be zero there. Dividing
// also avoids an overflow in row length × height: 399 bytes at 40 per row make 9 full rows, so a
// height of 10 is refused.
void validate(const Bitmap& b) {
    if (b.width < 1 || b.height < 1 || b.width > std::numeric_limits<int>::max() / 4 ||
        b.bytesPerRow < static_cast<std::size_t>(b.width) * 4 ||
        b.pixels.size() / b.bytesPerRow < static_cast<std::size_t>(b.height)) {
        throw ImageError(ImageIssue::badRequest);
    }
}

// For 4000×3000 and a limit of 1000 the scale is 0.25 and the result 1000×750. The longest side is
// set to the limit directly, free of rounding. For 10000×3 and a limit of 100 the short side
// rounds to 0 and is raised to 1.
std::pair<int, int> fittedSize(int width, int height, int maxSide) {
    int longest = std::max(width, height);
    if (longest <= maxSide) return {width, height};
    double scale = static_cast<double>(maxSide) / longest;
    auto side = [&](int v) {
        return std::clamp(static_cast<int>(std::lround(v * scale)), 1, maxSide);
    };
    return {width >= height ? maxSide : side(width), height >= width ? maxSide : side(height)};
}

Bitmap resized(const Bitmap& bitmap, int width, int height) {
    if (width == bitmap.width && height == bitmap.height) return bitmap;
    Bitmap out = makeBitmap(width, height);
    // The pixels are still in stored order, so the orientation must travel with them for a later
    // turn.
    out.orientation = bitmap.orientation;
    cv::Mat dst = view(out);
    if (opaque(bitmap)) {
        cv::resize(view(bitmap), dst, dst.size(), 0, 0, cv::INTER_AREA);
    } else {
        // Averaging straight colours would let the hidden colour of transparent pixels bleed in.
        // Opaque red beside fully transparent green would average to a half-transparent olive;
        // premultiplied, the green weighs nothing and the result stays red.
        cv::Mat premultiplied;
        cv::cvtColor(view(bitmap), premultiplied, cv::COLOR_RGBA2mRGBA);
        cv::Mat small;
        cv::resize(premultiplied, small, dst.size(), 0, 0, cv::INTER_AREA);
        cv::cvtColor(small, dst, cv::COLOR_mRGBA2RGBA);
    }
    return out;
}

}  // namespace detail

Bitmap upright(const Bitmap& bitmap) {
    detail::validate(bitmap);
    cv::Mat src = view(bitmap);
    cv::Mat out;
    switch (bitmap.orientation) {
        case Orientation::up: {
            Bitmap copy = bitmap;
            return copy;
        }
        case Orientation::upMirrored: cv::flip(src, out, 1); break;
        case Orientation::down: cv::rotate(src, out, cv::ROTATE_180); break;
        case Orientation::downMirrored: cv::flip(src, out, 0); break;
        case Orientation::leftMirrored: cv::transpose(src, out); break;
        case Orientation::right: cv::rotate(src, out, cv::ROTATE_90_CLOCKWISE); break;
        // A transpose mirrors along the main diagonal, and flipping both axes afterwards makes it
        // the other one: the top-left pixel ends at the bottom right, while the top-right one
        // stays in its corner.
        case Orientation::rightMirrored: {
            cv::Mat t;
            cv::transpose(src, t);
            cv::flip(t, out, -1);
            break;
        }
        case Orientation::left: cv::rotate(src, out, cv::ROTATE_90_COUNTERCLOCKWISE); break;
    }
    return fromMat(out);
}

Bitmap thumbnail(const Bitmap& bitmap, int maxSide) {
    detail::validate(bitmap);
    // Also a precondition of fittedSize, whose clamp between 1 and maxSide is undefined when
    // maxSide is below 1.
    if (maxSide < 1) throw ImageError(ImageIssue::badRequest);
    // Resample first, turn last: turning the small bitmap is cheaper, and the fit is symmetric.
    auto [w, h] = detail::fittedSize(bitmap.width, bitmap.height, maxSide);
    Bitmap small = detail::resized(bitmap, w, h);
    if (small.orientation == Orientation::up) return small;
    return upright(small);
}

}  // namespace brindlery::platform::image
