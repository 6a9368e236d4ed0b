/*
 * Feeds probe whole, cut and malformed images and checks the type, size, frame count, orientation
 * and completeness it reports. Data cut after a readable header still yields an ImageInfo, with
 * complete set to false. Bytes that never describe an image throw ImageError instead.
 */
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "platform/image/probe.hpp"

namespace brindlery::platform::image {
namespace {

using namespace fixtures;

TEST(ImageProbe, ReadsTypeSizeFramesAndCompleteness) {
    Bytes png = encodePng(marked(40, 30));
    ImageInfo info = probe(png);
    EXPECT_EQ(info, (ImageInfo{ImageType::png, 1, 40, 30, Orientation::up, true}));
    EXPECT_EQ(typeIdentifier(info.type), "public.png");

    ImageInfo jpeg = probe(jpegWithOrientation(marked(64, 48), 6));
    // Width and height stay as stored, 64 by 48, although orientation 6 turns the picture by a
    // quarter.
    EXPECT_EQ(jpeg, (ImageInfo{ImageType::jpeg, 1, 64, 48, Orientation::right, true}));
    EXPECT_EQ(typeIdentifier(jpeg.type), "public.jpeg");
}

TEST(ImageProbe, TruncatedDataIsIncomplete) {
    Bytes png = encodePng(marked(40, 30));
    // A chunk with no body takes 12 bytes: length, type and CRC, 4 each.
    Bytes cutPng(png.begin(), png.end() - 12);  // IEND gone
    EXPECT_FALSE(probe(cutPng).complete);
    EXPECT_EQ(probe(cutPng).width, 40u);

    Bytes jpeg = encodeJpeg(marked(64, 48), 0.8);
    Bytes cutJpeg(jpeg.begin(), jpeg.end() - 2);  // EOI gone
    EXPECT_FALSE(probe(cutJpeg).complete);
    Bytes halfJpeg(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2));
    EXPECT_FALSE(probe(halfJpeg).complete);
}

TEST(ImageProbe, AnimatedPngCountsItsFrames) {
    Bytes actl;
    put32(actl, 2);  // frames
    put32(actl, 0);  // plays
    // No second image is added, so the count of 2 can only come from the acTL chunk.
    Bytes apng = afterHeader(encodePng(marked(16, 16)), chunk("acTL", actl));
    EXPECT_EQ(probe(apng).frameCount, 2);
    EXPECT_TRUE(probe(apng).complete);
}

TEST(ImageProbe, HugeDeclaredSizeIsReportedWithoutDecoding) {
    Bytes huge = withDeclaredSize(encodePng(marked(16, 16)), 100000, 100000);
    ImageInfo info = probe(huge);
    EXPECT_EQ(info.width, 100000u);
    // Ten billion does not fit in 32 bits, so the product needs 64-bit arithmetic.
    EXPECT_EQ(info.pixelCount(), 10'000'000'000ull);
}

TEST(ImageProbe, GifFramesAndTrailer) {
    ImageInfo one = probe(gifFrames(1));
    EXPECT_EQ(one, (ImageInfo{ImageType::gif, 1, 1, 1, Orientation::up, true}));
    EXPECT_EQ(probe(gifFrames(2)).frameCount, 2);
    Bytes cut = gifFrames(1);
    // Drops the 0x3B trailer and leaves the frame whole.
    cut.pop_back();
    EXPECT_FALSE(probe(cut).complete);
}

TEST(ImageProbe, HostileBytesAreNotAnImage) {
    Bytes png = encodePng(marked(8, 8));
    Bytes zeroWidth = withDeclaredSize(png, 0, 8);
    Bytes onlySignature(png.begin(), png.begin() + 8);
    // SOI, one APP0 segment of length 4, then EOI: the markers are well formed, but no frame
    // header gives a size.
    Bytes jpegNoFrame = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xD9};
    // The SOF0 segment declares 65,535 bytes and the data ends after its first byte past the
    // length, so the length must be checked against the buffer.
    Bytes jpegHugeSegment = {0xFF, 0xD8, 0xFF, 0xC0, 0xFF, 0xFF, 0x08};
    Bytes riffNoWebp = bytesOf("RIFF\x10\0\0\0WEBPVP8 \0\0\0\0");
    Bytes isoVideo = {0, 0, 0, 16, 'f', 't', 'y', 'p', 'i', 's', 'o', 'm', 0, 0, 0, 0};
    // The brand is an image one, but the data ends with the 16-byte ftyp box and nothing describes
    // a picture.
    Bytes heicNoMeta = {0, 0, 0, 16, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c', 0, 0, 0, 0};
    for (const Bytes& bytes : {Bytes{}, bytesOf("hello"), zeroWidth, onlySignature, jpegNoFrame, jpegHugeSegment,
                               riffNoWebp, isoVideo, heicNoMeta, Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}}) {
        // A try block takes the place of EXPECT_THROW because the code and the message are checked
        // as well.
        try {
            probe(bytes);
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const ImageError& e) {
            EXPECT_EQ(e.code(), ImageIssue::notAnImage);
            EXPECT_STREQ(e.what(), "Ce fichier n’est pas une image lisible.");
        }
    }
}

TEST(ImageProbe, EnumerationsRoundTripTheirRawValues) {
    for (auto t : allCases<ImageType>) EXPECT_EQ(fromRaw<ImageType>(rawValue(t)), t);
    for (auto o : allCases<Orientation>) {
        EXPECT_EQ(fromRaw<Orientation>(rawValue(o)), o);
        EXPECT_EQ(fromExif(exifValue(o)), o);
    }
    for (auto i : allCases<ImageIssue>) EXPECT_EQ(fromRaw<ImageIssue>(rawValue(i)), i);
    EXPECT_EQ(fromRaw<ImageType>("PNG"), std::nullopt);
    // EXIF orientations run from 1 to 8, so 0 and 9 are the nearest values outside.
    EXPECT_EQ(fromExif(0), std::nullopt);
    EXPECT_EQ(fromExif(9), std::nullopt);
}

}  // namespace
}  // namespace brindlery::platform::image
