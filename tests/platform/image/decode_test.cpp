/*
 * Checks decoding and thumbnails for several image formats, with pictures built in memory. A
 * source bitmap with a red mark is encoded, sometimes altered or cut, then decoded, and the
 * position of the mark shows whether the picture was turned correctly. Expected sizes are worked
 * out by hand, and damaged input must end in an image error or a usable bitmap. WebP and HEIC data
 * are made directly with their libraries, whose buffers and handles are released by hand.
 */
#include <gtest/gtest.h>
#include <libheif/heif.h>
#include <webp/encode.h>

#include <random>

#include "fixtures.hpp"
#include "platform/image/codec.hpp"
#include "platform/image/probe.hpp"

// x265, used here only to make a HEIC fixture, keeps a small allocation until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libx265.so\n"; }

namespace brindlery::platform::image {
namespace {

using namespace fixtures;

// Points at the four bytes of one pixel. The row step is bytesPerRow, and the coordinates must lie
// inside the bitmap.
const std::uint8_t* at(const Bitmap& b, int x, int y) {
    return &b.pixels[b.bytesPerRow * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 4];
}
// The limits are loose because lossy coding shifts colours, even inside a flat area.
bool isRed(const Bitmap& b, int x, int y) { return at(b, x, y)[0] > 150 && at(b, x, y)[2] < 100; }

// Returns the code of a thrown image error. If there is none it records a failure and returns a
// placeholder so that the caller can finish.
template <class F>
ImageIssue issueOf(F&& f) {
    try {
        f();
    } catch (const ImageError& e) {
        return e.code();
    }
    ADD_FAILURE() << "no error";
    return ImageIssue::encoding;
}

// One expected result per EXIF value. Values 5 to 8 swap width and height, so a stored 32×16
// picture becomes 16×32.
struct Turn {
    int exif;
    int width, height;  // upright size
    int cornerX, cornerY;  // where the stored top-left corner ends up (0 or 1 per axis)
};

TEST(ImageDecode, AppliesEachExifOrientation) {
    // Stored 32×16 with the red mark at the stored top-left corner.
    const Turn turns[] = {{1, 32, 16, 0, 0}, {2, 32, 16, 1, 0}, {3, 32, 16, 1, 1}, {4, 32, 16, 0, 1},
                          {5, 16, 32, 0, 0}, {6, 16, 32, 1, 0}, {7, 16, 32, 1, 1}, {8, 16, 32, 0, 1}};
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.exif);
        Bytes jpeg = jpegWithOrientation(marked(32, 16), t.exif);
        Bitmap b = decode(jpeg);
        ASSERT_EQ(b.width, t.width);
        ASSERT_EQ(b.height, t.height);
        // The turn is already applied to the pixels. Any other value here would make a caller turn
        // the picture twice.
        EXPECT_EQ(b.orientation, Orientation::up);
        // Samples lie two pixels in from the edges, for example x = 29 in a width of 32. The
        // opposite corner is checked as well, so an all-red picture would not pass.
        int x = t.cornerX ? b.width - 3 : 2, y = t.cornerY ? b.height - 3 : 2;
        EXPECT_TRUE(isRed(b, x, y));
        EXPECT_FALSE(isRed(b, b.width - 1 - x, b.height - 1 - y));
        // The thumbnail path turns the same way.
        Bitmap small = thumbnail(jpeg, 16);
        // The longer side is 32 and is reduced to 16, so both sides are halved.
        EXPECT_EQ(small.width, t.width / 2);
        EXPECT_TRUE(isRed(small, t.cornerX ? small.width - 2 : 1, t.cornerY ? small.height - 2 : 1));
    }
}

TEST(ImageDecode, ThumbnailKeepsAspectAndNeverEnlarges) {
    Bytes jpeg = encodeJpeg(marked(400, 300, 40), 0.9);
    Bytes png = encodePng(marked(50, 20));
    // The longer side is fitted to the requested one and the other follows: 300 * 33 / 400 = 24.75
    // gives 25. A request of 1000 leaves 400×300 alone, and 50×20 reduced to 1 keeps a height of 1
    // instead of rounding 0.4 down to 0.
    struct Case {
        const Bytes* data;
        int side, width, height;
    } cases[] = {{&jpeg, 96, 96, 72}, {&jpeg, 360, 360, 270}, {&jpeg, 400, 400, 300}, {&jpeg, 1000, 400, 300},
                 {&jpeg, 33, 33, 25}, {&png, 100, 50, 20}, {&png, 25, 25, 10}, {&png, 1, 1, 1}};
    for (const Case& c : cases) {
        Bitmap b = thumbnail(*c.data, c.side);
        EXPECT_EQ(b.width, c.width) << c.side;
        EXPECT_EQ(b.height, c.height) << c.side;
        // The cost is the size of the pixel data with unpadded rows, for example 96 * 4 * 72 =
        // 27,648 bytes.
        EXPECT_EQ(b.cost(), static_cast<std::size_t>(c.width) * 4 * static_cast<std::size_t>(c.height));
    }
    // A portrait photo with a quarter-turn flag comes out upright.
    Bitmap turned = thumbnail(jpegWithOrientation(marked(4032 / 8, 3024 / 8), 6), 320);
    // The stored 504×378 picture is turned to 378×504, and 378 * 320 / 504 = 240.
    EXPECT_EQ(turned.width, 240);
    EXPECT_EQ(turned.height, 320);
    EXPECT_EQ(issueOf([&] { thumbnail(jpeg, 0); }), ImageIssue::badRequest);
}

TEST(ImageDecode, TransparentEdgesKeepTheirColourWhenReduced) {
    Bitmap b = makeBitmap(2, 1);
    b.pixels = {255, 0, 0, 255, 0, 255, 0, 0};  // opaque red, then fully transparent green
    // Colours have to be weighted by alpha when averaged. The green pixel has weight 0, so the
    // result stays red, while alpha becomes the mean of 255 and 0, about 128.
    Bitmap one = thumbnail(b, 1);
    ASSERT_EQ(one.width, 1);
    EXPECT_GE(one.pixels[0], 250);  // still red, not a red-green mix
    EXPECT_LE(one.pixels[1], 5);
    EXPECT_NEAR(one.pixels[3], 128, 2);
}

TEST(ImageDecode, PixelCapIsCheckedBeforeDecoding) {
    // A small file that declares ten thousand million pixels. It has to be refused from the
    // declared size, before memory for the pixels is requested.
    Bytes huge = withDeclaredSize(encodePng(marked(16, 16)), 100000, 100000);
    EXPECT_EQ(issueOf([&] { decode(huge); }), ImageIssue::tooLarge);
    EXPECT_EQ(issueOf([&] { thumbnail(huge, 32); }), ImageIssue::tooLarge);
    Bytes jpeg = encodeJpeg(marked(100, 100), 0.5);
    // The picture has 100 * 100 = 10,000 pixels, so a limit of 9,999 refuses it and 10,000 accepts
    // it.
    EXPECT_EQ(issueOf([&] { decode(jpeg, DecodeLimits{9999}); }), ImageIssue::tooLarge);
    EXPECT_EQ(decode(jpeg, DecodeLimits{10000}).width, 100);
    EXPECT_STREQ(ImageError(ImageIssue::tooLarge).what(), "Cette image est trop grande.");
}

TEST(ImageDecode, TruncatedFiles) {
    Bytes png = encodePng(marked(64, 64));
    Bytes cutPng(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
    EXPECT_EQ(issueOf([&] { decode(cutPng); }), ImageIssue::notAnImage);
    // A JPEG cut in its scan still decodes (the rest is grey), as photo viewers do; probe says incomplete.
    Bitmap noisy = makeBitmap(64, 64);
    // Noise compresses badly, which makes the coded scan most of the file, so a cut at three
    // quarters falls inside it. The formula gives the same bytes on each run.
    for (std::size_t i = 0; i < noisy.pixels.size(); ++i) noisy.pixels[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    Bytes jpeg = encodeJpeg(noisy, 0.9);
    Bytes cutJpeg(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 3 / 4));
    EXPECT_FALSE(probe(cutJpeg).complete);
    EXPECT_EQ(decode(cutJpeg).width, 64);
    Bytes headerOnly(jpeg.begin(), jpeg.begin() + 200);
    // Both a bitmap and an image error are acceptable for so short a piece; another kind of
    // exception is not.
    EXPECT_NO_THROW({
        try {
            decode(headerOnly);
        } catch (const ImageError&) {
        }
    });
}

TEST(ImageDecode, WebpGifAndHeif) {
    Bitmap source = marked(24, 12, 6);
    std::uint8_t* encoded = nullptr;
    // Lossless coding allows the decoded bitmap to be compared with the source byte for byte.
    std::size_t size = WebPEncodeLosslessRGBA(source.pixels.data(), 24, 12, 24 * 4, &encoded);
    ASSERT_GT(size, 0u);
    // Copied out first, because the encoder's buffer has to be released with WebPFree.
    Bytes webp(encoded, encoded + size);
    WebPFree(encoded);
    EXPECT_EQ(probe(webp), (ImageInfo{ImageType::webp, 1, 24, 12, Orientation::up, true}));
    EXPECT_EQ(decode(webp), source);

    Bitmap white = decode(gifFrames(2));
    EXPECT_EQ(white.pixels, (Bytes{255, 255, 255, 255}));
    EXPECT_EQ(decode(gifFrames(1, true)).pixels, (Bytes{0, 0, 0, 0}));

    heif_encoder* encoder = nullptr;
    heif_context* context = heif_context_alloc();
    // Skipping leaves the test function, so the context is freed before it. The WebP and GIF
    // checks above have already run by then.
    if (heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder).code != heif_error_Ok) {
        heif_context_free(context);
        GTEST_SKIP() << "no HEVC encoder on this machine";
    }
    heif_image* image = nullptr;
    heif_image_create(64, 32, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image);
    heif_image_add_plane(image, heif_channel_interleaved, 64, 32, 8);
    int stride = 0;
    std::uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Rows are addressed through the stride the library reports, since it may exceed 64 * 3 bytes.
    // The picture is blue with a 16×16 red mark at the top left.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 64; ++x) {
            std::uint8_t* p = plane + y * stride + x * 3;
            bool red = x < 16 && y < 16;
            p[0] = red ? 230 : 20;
            p[1] = 20;
            p[2] = red ? 20 : 230;
        }
    }
    heif_encoder_set_lossy_quality(encoder, 90);
    heif_context_encode_image(context, image, encoder, nullptr, nullptr);
    // The library calls this with blocks of output, and the last parameter carries the target
    // vector. The lambda captures nothing, which lets it convert to a C function pointer.
    heif_writer writer{1, [](heif_context*, const void* data, size_t size, void* out) {
                           auto* bytes = static_cast<Bytes*>(out);
                           bytes->insert(bytes->end(), static_cast<const std::uint8_t*>(data),
                                         static_cast<const std::uint8_t*>(data) + size);
                           return heif_error{heif_error_Ok, heif_suberror_Unspecified, ""};
                       }};
    Bytes heic;
    heif_context_write(context, &writer, &heic);
    heif_image_release(image);
    heif_encoder_release(encoder);
    heif_context_free(context);

    ImageInfo info = probe(heic);
    EXPECT_EQ(info.type, ImageType::heic);
    EXPECT_EQ(info.width, 64u);
    EXPECT_EQ(info.height, 32u);
    EXPECT_TRUE(info.complete);
    Bitmap decoded = decode(heic);
    EXPECT_EQ(decoded.width, 64);
    // (4, 4) lies well inside the mark and (60, 28) far outside it, away from blurred edges.
    EXPECT_TRUE(isRed(decoded, 4, 4));
    EXPECT_FALSE(isRed(decoded, 60, 28));
    // Cut inside the coded data: libheif already refuses the item extents, or the box walk sees it.
    Bytes cut(heic.begin(), heic.end() - 40);
    // Either result is accepted: an image reported as incomplete or a refusal as not an image.
    try {
        EXPECT_FALSE(probe(cut).complete);
    } catch (const ImageError& e) {
        EXPECT_EQ(e.code(), ImageIssue::notAnImage);
    }
}

TEST(ImageDecode, MangledBytesNeverCrash) {
    Bitmap source = marked(48, 32);
    std::uint8_t* encoded = nullptr;
    std::size_t size = WebPEncodeRGBA(source.pixels.data(), 48, 32, 48 * 4, 70, &encoded);
    Bytes webp(encoded, encoded + size);
    WebPFree(encoded);
    const Bytes seeds[] = {encodePng(source), encodeJpeg(source, 0.7), jpegWithOrientation(source, 6),
                           gifFrames(3), webp};
    // A fixed seed repeats the same damage on each run, so a failing input can be reproduced.
    std::mt19937 random(7);
    for (const Bytes& seed : seeds) {
        for (int round = 0; round < 150; ++round) {
            Bytes bytes = seed;
            int flips = 1 + static_cast<int>(random() % 8);
            // Overwrites one to eight randomly chosen bytes; a position may come up twice.
            for (int i = 0; i < flips; ++i) bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            // Every third round also shortens the data, possibly to nothing, so empty input is
            // covered too.
            if (round % 3 == 0) bytes.resize(random() % bytes.size());
            try {
                probe(bytes);
                // Damaged headers can declare large sizes. The limit of 1,048,576 pixels keeps
                // these rounds quick and small in memory.
                Bitmap b = thumbnail(bytes, 16, DecodeLimits{1 << 20});
                EXPECT_LE(std::max(b.width, b.height), 16);
            } catch (const ImageError& e) {
                // Refusal is fine, but a fault in the input must not be reported as a failure to
                // encode.
                EXPECT_NE(e.code(), ImageIssue::encoding);
            }
        }
    }
}

}  // namespace
}  // namespace brindlery::platform::image
