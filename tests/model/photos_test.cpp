/*
 * Checks how a garment's photo name becomes a file path and then a decoded, scaled picture, using
 * real files in a scratch folder. Tests write image bytes under Photos or Seed/Photos, then ask
 * Photos::path for the location and Photos::image for the pixels. Decoded pictures land in a pool
 * that outlives a single test and is keyed by name and side, not by folder, so the fixture purges
 * it around each test. The checks go from name rules through lookup order, scaling and orientation
 * to what is cached after success and after failure.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "model/photo_paths.hpp"
#include "model/photos.hpp"
#include "platform/image/codec.hpp"
#include "dressing_fixture.hpp"

using namespace brindlery;
using namespace brindlery::model;
using namespace brindlery::model::testing;
namespace fs = std::filesystem;
namespace image = brindlery::platform::image;

namespace {

// Opaque picture, blue with a red square in the stored top-left corner.
image::Bitmap marked(int width, int height, int mark = 8) {
    image::Bitmap b = image::makeBitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The row offset uses bytesPerRow, not width * 4, so the square stays in place even if
            // rows carry padding.
            std::uint8_t* p = &b.pixels[b.bytesPerRow * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 4];
            const bool red = x < mark && y < mark;
            p[0] = red ? 230 : 20;
            p[1] = 20;
            p[2] = red ? 20 : 230;
            p[3] = 255;
        }
    }
    return b;
}

// A JPEG whose EXIF says how to turn it upright.
Bytes jpegWithOrientation(const image::Bitmap& bitmap, std::uint8_t orientation) {
    Bytes jpeg = image::encodeJpeg(bitmap, 0.95);
    const Bytes tiff = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                        0, orientation, 0, 0, 0, 0, 0, 0};
    Bytes body = {'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), tiff.begin(), tiff.end());
    // The segment length counts its own two bytes but not the marker: 6 + 26 bytes of body plus 2
    // gives 34. That fits the low byte, so the high byte can stay 0; a body over 253 bytes would
    // need both.
    Bytes segment = {0xFF, 0xE1, 0, static_cast<std::uint8_t>(body.size() + 2)};
    segment.insert(segment.end(), body.begin(), body.end());
    // The segment goes right after the two-byte start-of-image marker, which has to remain first
    // in a JPEG.
    jpeg.insert(jpeg.begin() + 2, segment.begin(), segment.end());
    return jpeg;
}

void writeBytes(const fs::path& file, const Bytes& bytes) {
    fs::create_directories(file.parent_path());
    // Building the string from iterators keeps zero bytes, which image data contains; a C string
    // would stop at the first one.
    writeText(file, std::string(bytes.begin(), bytes.end()));
}

// The garment id is the same for each photo, so differences between results come from the name
// alone.
Garment withPhoto(std::string name) {
    Garment g = garment("G1");
    g.photo = std::move(name);
    return g;
}

// The pool is shared by the whole program; each test starts from an empty one.
class PhotosTest : public ::testing::Test {
protected:
    void SetUp() override { Photos::pool().purge(); }
    void TearDown() override { Photos::pool().purge(); }
    fs::path photos() const { return folder.path() / "Photos"; }
    fs::path seed() const { return folder.path() / "Seed" / "Photos"; }
    ScratchFolder folder;
};

TEST_F(PhotosTest, HostileNamesHaveNoLocation) {
    fs::create_directories(photos());
    fs::create_directories(seed());
    writeText(folder.path() / "secret.txt", "x");
    // A name must be a single plain file name: separators of either kind, dot folders, control
    // characters and anything over 255 bytes are refused. The name with an embedded zero needs its
    // explicit length of 7, or it would shrink to "a".
    const std::string refused[] = {
        "", ".", "..", "/", "../secret.txt", "a/b.png", "/etc/passwd", "Photos/x.png",
        "..\\secret.txt", "a\\b.png", "a\nb.png", "a\tb.png", "\x1b[0m.png", "a\x7f.png",
        "a\xc2\x85.png",  // U+0085, a C1 control
        std::string("a\0b.png", 7), std::string(256, 'a'),
    };
    for (const auto& name : refused) {
        SCOPED_TRACE(::testing::PrintToString(name));
        EXPECT_EQ(Photos::path(withPhoto(name), folder.path()), std::nullopt);
        EXPECT_EQ(Photos::image(withPhoto(name), 96, folder.path()), nullptr);
    }
    // No such files exist, so acceptance shows up as the seed path. The 255-byte name sits exactly
    // on the limit that 256 breaks.
    const std::string accepted[] = {"0F3C.png", ".hidden.png", "été 2024.jpg", "a:b.png", std::string(255, 'a')};
    for (const auto& name : accepted) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Photos::path(withPhoto(name), folder.path()), seed() / name);
    }
}

TEST_F(PhotosTest, LooksInPhotosFirstThenSeed) {
    EXPECT_EQ(Photos::path(garment("G1"), folder.path()), std::nullopt);

    writeBytes(seed() / "seeded.png", bytesOf("s"));
    EXPECT_EQ(Photos::path(withPhoto("seeded.png"), folder.path()), seed() / "seeded.png");

    writeBytes(photos() / "both.png", bytesOf("p"));
    writeBytes(seed() / "both.png", bytesOf("s"));
    // With the same name in both folders, the copy in Photos wins.
    EXPECT_EQ(Photos::path(withPhoto("both.png"), folder.path()), photos() / "both.png");

    // Missing from both: the seed location, unchecked.
    EXPECT_EQ(Photos::path(withPhoto("gone.png"), folder.path()), seed() / "gone.png");
    EXPECT_EQ(Photos::image(withPhoto("gone.png"), 96, folder.path()), nullptr);
    EXPECT_EQ(Photos::pool().count(), 0u);
}

TEST_F(PhotosTest, ImagesFitTheSideAndAreNeverEnlarged) {
    writeBytes(photos() / "wide.png", image::encodePng(marked(200, 100)));
    writeBytes(seed() / "tall.png", image::encodePng(marked(30, 90)));
    struct Case {
        const char* name;
        int side, width, height;
    };
    // The longer edge is fitted to the side: 200×100 at 50 gives 50×25, and at 1024 it keeps its
    // size. For 30×90 at 1 the width would be a third of a pixel, so it is held at 1.
    const Case cases[] = {
        {"wide.png", 50, 50, 25}, {"wide.png", 200, 200, 100}, {"wide.png", 1024, 200, 100},
        {"tall.png", 45, 15, 45}, {"tall.png", 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.side));
        auto picture = Photos::image(withPhoto(c.name), c.side, folder.path());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        EXPECT_EQ(picture->orientation, image::Orientation::up);
    }
    // A side of zero or less gives no picture, even though the file is valid and was decoded just
    // above.
    EXPECT_EQ(Photos::image(withPhoto("wide.png"), 0, folder.path()), nullptr);
    EXPECT_EQ(Photos::image(withPhoto("wide.png"), -96, folder.path()), nullptr);
}

TEST_F(PhotosTest, AppliesTheFileOrientation) {
    // Stored 32×16 with the mark top-left; EXIF 6 shows it a quarter turn clockwise: 16×32, mark top-right.
    writeBytes(photos() / "turned.jpg", jpegWithOrientation(marked(32, 16), 6));
    auto picture = Photos::image(withPhoto("turned.jpg"), 64, folder.path());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 16);
    EXPECT_EQ(picture->height, 32);
    auto red = [&](int x, int y) {
        return picture->pixels[picture->bytesPerRow * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 4];
    };
    // The 8-pixel mark covers x 8 to 15 and y 0 to 7 once turned, so (12, 3) is inside it and (3,
    // 3) is in the blue. JPEG is lossy, hence thresholds between the stored reds of 230 and 20
    // instead of exact values.
    EXPECT_GT(red(12, 3), 150);
    EXPECT_LT(red(3, 3), 100);
}

TEST_F(PhotosTest, CachesOneEntryPerNameAndSide) {
    EXPECT_EQ(Photos::cacheKey("ABC.png", 96), "ABC.png-96");
    // The limit is 64 × 1024 × 1024 bytes, in the same unit as the cost checked below: row bytes
    // times height.
    EXPECT_EQ(Photos::pool().costLimit(), 67'108'864u);

    const fs::path file = photos() / "cached.png";
    writeBytes(file, image::encodePng(marked(200, 100)));
    const Garment g = withPhoto("cached.png");
    auto first = Photos::image(g, 96, folder.path());
    ASSERT_NE(first, nullptr);
    // Comparing pointers, not pixels, proves that the pool holds the very picture that was
    // returned.
    EXPECT_EQ(Photos::pool().find("cached.png-96"), first);
    EXPECT_EQ(Photos::pool().totalCost(), first->bytesPerRow * static_cast<std::size_t>(first->height));

    // A hit does not touch the file.
    fs::remove(file);
    EXPECT_EQ(Photos::image(g, 96, folder.path()), first);
    EXPECT_EQ(Photos::pool().count(), 1u);

    // Another side decodes again: without the file there is nothing, and nothing is cached.
    EXPECT_EQ(Photos::image(g, 48, folder.path()), nullptr);
    EXPECT_EQ(Photos::pool().count(), 1u);
    writeBytes(file, image::encodePng(marked(200, 100)));
    auto small = Photos::image(g, 48, folder.path());
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width, 48);
    EXPECT_EQ(Photos::pool().count(), 2u);
}

TEST_F(PhotosTest, UndecodableFileCachesNothingAndIsTriedAgain) {
    const fs::path file = photos() / "broken.png";
    Bytes png = image::encodePng(marked(40, 40));
    // Thirty bytes end inside the PNG's first chunk, before any pixel data, so the file looks like
    // a PNG but cannot be decoded.
    writeBytes(file, Bytes(png.begin(), png.begin() + 30));
    const Garment g = withPhoto("broken.png");
    EXPECT_EQ(Photos::image(g, 96, folder.path()), nullptr);
    writeText(file, "");
    EXPECT_EQ(Photos::image(g, 96, folder.path()), nullptr);
    EXPECT_EQ(Photos::pool().count(), 0u);

    writeBytes(file, png);
    // Success under the same name and side shows that the earlier failures were not remembered.
    // The picture stays 40 wide because 96 would enlarge it.
    auto picture = Photos::image(g, 96, folder.path());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, 40);
}

}  // namespace
