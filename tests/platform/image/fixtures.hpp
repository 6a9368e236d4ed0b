#pragma once
// Small images built in the tests: bitmaps, PNG chunks, EXIF segments and hand-written GIFs.

#include <zlib.h>

#include <cstdint>
#include <string>

#include "platform/base/bytes.hpp"
#include "platform/image/bitmap.hpp"
#include "platform/image/codec.hpp"

namespace brindlery::platform::image::fixtures {

inline void put32(Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

// Opaque bitmap with a red square of `mark` pixels in the stored top-left corner, blue elsewhere.
inline Bitmap marked(int width, int height, int mark = 8) {
    Bitmap b = makeBitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &b.pixels[b.bytesPerRow * static_cast<std::size_t>(y) + static_cast<std::size_t>(x) * 4];
            bool red = x < mark && y < mark;
            p[0] = red ? 230 : 20;
            p[1] = 20;
            p[2] = red ? 20 : 230;
            p[3] = 255;
        }
    }
    return b;
}

inline Bytes chunk(const std::string& type, const Bytes& body) {
    Bytes out;
    put32(out, static_cast<std::uint32_t>(body.size()));
    Bytes typed(type.begin(), type.end());
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    put32(out, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
    return out;
}

// Inserts a chunk right after IHDR (signature 8 + IHDR 25 bytes).
inline Bytes afterHeader(Bytes png, const Bytes& extra) {
    png.insert(png.begin() + 33, extra.begin(), extra.end());
    return png;
}

// The same PNG with a header declaring another size (CRC recomputed).
inline Bytes withDeclaredSize(Bytes png, std::uint32_t width, std::uint32_t height) {
    Bytes body(png.begin() + 16, png.begin() + 29);
    Bytes sized;
    put32(sized, width);
    put32(sized, height);
    std::copy(sized.begin(), sized.end(), body.begin());
    Bytes header = chunk("IHDR", body);
    std::copy(header.begin(), header.end(), png.begin() + 8);
    return png;
}

// An EXIF APP1 segment carrying only an orientation, big-endian TIFF.
inline Bytes exifSegment(int orientation) {
    Bytes tiff = {'M', 'M', 0, 42, 0, 0, 0, 8,  // header, IFD0 at 8
                  0, 1,                          // one entry
                  0x01, 0x12, 0, 3, 0, 0, 0, 1,  // Orientation, SHORT, count 1
                  0, static_cast<std::uint8_t>(orientation), 0, 0, 0, 0, 0, 0};  // value, next IFD 0
    Bytes body = {'E', 'x', 'i', 'f', 0, 0};
    body.insert(body.end(), tiff.begin(), tiff.end());
    Bytes seg = {0xFF, 0xE1, static_cast<std::uint8_t>((body.size() + 2) >> 8),
                 static_cast<std::uint8_t>((body.size() + 2) & 0xFF)};
    seg.insert(seg.end(), body.begin(), body.end());
    return seg;
}

inline Bytes jpegWithOrientation(const Bitmap& bitmap, int orientation) {
    Bytes jpeg = encodeJpeg(bitmap, 0.95);
    Bytes seg = exifSegment(orientation);
    jpeg.insert(jpeg.begin() + 2, seg.begin(), seg.end());
    return jpeg;
}

// 1×1 GIF of `frames` images: two-colour table (white, black), each pixel index 0 (white),
// transparent when asked.
inline Bytes gifFrames(int frames, bool transparent = false) {
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0};
    const Bytes frame = {0x21, 0xF9, 4, static_cast<std::uint8_t>(transparent ? 1 : 0), 0, 0, 0, 0,
                         0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x44, 0x01, 0};  // image, LZW data
    for (int i = 0; i < frames; ++i) b.insert(b.end(), frame.begin(), frame.end());
    b.push_back(0x3B);
    return b;
}

}  // namespace brindlery::platform::image::fixtures
