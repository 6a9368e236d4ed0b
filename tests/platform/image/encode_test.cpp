/*
 * Sends bitmaps through the PNG and JPEG encoders and reads the bytes back with decode and probe.
 * PNG has to return the upright picture byte for byte, while JPEG is held only to its size, header
 * and opacity. Bitmaps whose buffer and dimensions disagree must throw ImageError.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fixtures.hpp"
#include "platform/image/codec.hpp"
#include "platform/image/probe.hpp"

namespace brindlery::platform::image {
namespace {

using namespace fixtures;

// Alpha varies like the colours, since all bytes follow one formula that wraps at 256. Pixel 9 (i
// = 36 to 39) is (254, 5, 12, 20): red exceeds alpha, which premultiplied storage could not give
// back.
Bitmap translucentGradient(int width, int height) {
    Bitmap b = makeBitmap(width, height);
    for (std::size_t i = 0; i < b.pixels.size(); ++i) b.pixels[i] = static_cast<std::uint8_t>(i * 7 + i / 13);
    return b;
}

TEST(ImageEncode, PngIsDeterministicAndLossless) {
    for (const Bitmap& b : {marked(33, 17), translucentGradient(20, 9)}) {
        Bytes first = encodePng(b);
        EXPECT_EQ(encodePng(b), first);
        EXPECT_EQ(decode(first), b);
        EXPECT_EQ(probe(first).complete, true);
    }
    // Padding at the row ends is not part of the picture.
    Bitmap padded = marked(5, 3);
    Bitmap wide;
    wide.width = 5;
    wide.height = 3;
    wide.bytesPerRow = 32;
    // Each 32-byte row keeps 12 bytes of 0xAB after its 20 picture bytes, so an encoder that read
    // them would give different output.
    wide.pixels.assign(96, 0xAB);
    for (int y = 0; y < 3; ++y) {
        std::copy_n(padded.pixels.begin() + y * 20, 20, wide.pixels.begin() + y * 32);
    }
    EXPECT_EQ(encodePng(wide), encodePng(padded));
}

TEST(ImageEncode, PngWritesTheUprightPicture) {
    Bitmap stored = marked(20, 10, 4);
    stored.orientation = Orientation::left;
    Bitmap back = decode(encodePng(stored));
    EXPECT_EQ(back.width, 10);
    EXPECT_EQ(back.height, 20);
    EXPECT_EQ(back, upright(stored));
    EXPECT_EQ(back.pixels[(19 * 10) * 4], 230);  // stored top-left is now bottom-left
}

TEST(ImageEncode, JpegQualityChangesSizeAndDecodesBack) {
    Bitmap b = translucentGradient(64, 64);
    Bytes low = encodeJpeg(b, 0.1);
    Bytes high = encodeJpeg(b, 0.96);
    EXPECT_LT(low.size(), high.size());
    EXPECT_EQ(probe(high), (ImageInfo{ImageType::jpeg, 1, 64, 64, Orientation::up, true}));
    EXPECT_EQ(decode(high).pixels[3], 255);  // alpha dropped: opaque
    // Finite qualities below 0 or above 1 must not throw, unlike NaN.
    EXPECT_NO_THROW(encodeJpeg(b, -3));
    EXPECT_NO_THROW(encodeJpeg(b, 7));
}

TEST(ImageEncode, InconsistentBitmapsAreRefused) {
    Bitmap shortBuffer = marked(4, 4);
    // A 4×4 bitmap needs 4 × 16 = 64 bytes; 40 ends halfway through the third row.
    shortBuffer.pixels.resize(40);
    Bitmap narrowRows = marked(4, 4);
    narrowRows.bytesPerRow = 12;
    for (const Bitmap& b : {Bitmap{}, shortBuffer, narrowRows}) {
        EXPECT_THROW(encodePng(b), ImageError);
        EXPECT_THROW(encodeJpeg(b, 0.5), ImageError);
        EXPECT_THROW(upright(b), ImageError);
    }
    EXPECT_THROW(encodeJpeg(marked(4, 4), std::nan("")), ImageError);
}

}  // namespace
}  // namespace brindlery::platform::image
