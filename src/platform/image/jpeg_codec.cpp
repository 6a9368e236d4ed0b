// JPEG through libjpeg-turbo, EXIF orientation through libexif.
//
// libjpeg reports errors by calling our error_exit, which longjmps back into the small functions
// below. Those functions hold only C state; the C++ objects live in their callers, which the jump
// never crosses.

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
#include <libexif/exif-data.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "platform/image/internal.hpp"

namespace brindlery::platform::image {

namespace {

// A progressive file can repeat scans to burn time on a small input; real files have a few dozen.
constexpr int maxScans = 500;
// In bytes, 1 GiB; a long because libjpeg's max_memory_to_use is one.
constexpr long maxCodecMemory = 1L << 30;

// pub must stay the first member: libjpeg keeps only a pointer to it, and jpegFail casts that
// pointer back to reach jump.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The value 1 makes the pending setjmp return
// nonzero, which takes its failure branch.
void jpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1); }
// Warnings about damaged data are dropped here, so decoding goes on with whatever libjpeg can
// recover.
void jpegQuiet(j_common_ptr, int) {}
void jpegQuietOutput(j_common_ptr) {}

// libjpeg calls this repeatedly while it works. Scan 501 is the first to be refused, and it leaves
// through the same jump as a decoding error.
void scanGuard(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
        if (d->input_scan_number > maxScans) jpegFail(cinfo);
    }
}

// Holds the state that readHeader, startReading and readRows share. cinfo points into errors and
// progress, so a copy would point at the wrong object. The destructor releases libjpeg's memory on
// every way out of decodeJpeg, including a throw.
struct JpegReader {
    jpeg_decompress_struct cinfo;
    JpegErrors errors;
    jpeg_progress_mgr progress;
    bool created = false;

    JpegReader() = default;
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;
    ~JpegReader() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

// Each of the three reading functions sets its own jump target, since a jmp_buf is void once the
// function that filled it returns. The input is not copied, so data must outlive the reader.
bool readHeader(JpegReader* r, const unsigned char* data, unsigned long size) {
    // The error manager goes in first because creation itself can fail through it.
    r->cinfo.err = jpeg_std_error(&r->errors.pub);
    r->errors.pub.error_exit = jpegFail;
    r->errors.pub.emit_message = jpegQuiet;
    r->errors.pub.output_message = jpegQuietOutput;
    if (setjmp(r->errors.jump)) return false;
    jpeg_create_decompress(&r->cinfo);
    r->created = true;
    // The limit and the monitor are set after creation, which clears the struct apart from a few
    // fields such as err.
    r->cinfo.mem->max_memory_to_use = maxCodecMemory;
    r->progress.progress_monitor = scanGuard;
    r->cinfo.progress = &r->progress;
    jpeg_mem_src(&r->cinfo, data, size);
    // TRUE makes a stream that holds only tables an error.
    jpeg_read_header(&r->cinfo, TRUE);
    return true;
}

bool startReading(JpegReader* r) {
    if (setjmp(r->errors.jump)) return false;
    // For a progressive file libjpeg takes in all the scans here, so this is where scanGuard
    // matters most.
    jpeg_start_decompress(&r->cinfo);
    return true;
}

bool readRows(JpegReader* r, unsigned char* pixels, std::size_t stride) {
    if (setjmp(r->errors.jump)) return false;
    while (r->cinfo.output_scanline < r->cinfo.output_height) {
        // jpeg_read_scanlines advances output_scanline, which both ends the loop and picks the
        // next row.
        JSAMPROW row = pixels + stride * r->cinfo.output_scanline;
        jpeg_read_scanlines(&r->cinfo, &row, 1);
    }
    return true;
}

struct JpegWriteState {
    unsigned char* out;
    unsigned long size;
};

// Expects quality from 1 to 100 and four bytes per pixel. The result is complete only when this
// returns true, as jpeg_finish_compress stores the final pointer and length in state.
bool writeJpeg(const unsigned char* pixels, unsigned width, unsigned height, std::size_t stride, int quality,
               JpegWriteState* state) {
    jpeg_compress_struct cinfo;
    JpegErrors errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegFail;
    errors.pub.emit_message = jpegQuiet;
    errors.pub.output_message = jpegQuietOutput;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    // With out null, libjpeg allocates the buffer with malloc and enlarges it as needed.
    jpeg_mem_dest(&cinfo, &state->out, &state->size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 4;
    // A libjpeg-turbo colour space that skips the fourth byte, so alpha is lost and not blended.
    cinfo.in_color_space = JCS_EXT_RGBA;
    // The defaults depend on in_color_space and reset the quality tables, so this call stands
    // between the two settings.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(pixels + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// Adobe CMYK files store the inks inverted; this is the usual naive conversion, good enough for photos.
void cmykToRgba(Bitmap& b) {
    for (int y = 0; y < b.height; ++y) {
        std::uint8_t* p = b.pixels.data() + b.bytesPerRow * static_cast<std::size_t>(y);
        for (int x = 0; x < b.width; ++x, p += 4) {
            // k is stored inverted too, so 255 means no black. With p[0] = 200 and k = 128 the red
            // is 200 * 128 / 255 = 100. k is read before p[3] becomes opaque alpha.
            unsigned k = p[3];
            p[0] = static_cast<std::uint8_t>(p[0] * k / 255);
            p[1] = static_cast<std::uint8_t>(p[1] * k / 255);
            p[2] = static_cast<std::uint8_t>(p[2] * k / 255);
            p[3] = 255;
        }
    }
}

}  // namespace

namespace detail {

// The payload starts with the "Exif" header that libexif looks for. A missing, malformed or
// out-of-range tag leaves the orientation at up.
Orientation exifOrientation(Data payload) {
    ExifData* exif = exif_data_new();
    if (exif == nullptr) return Orientation::up;
    // Read the tags as stored: no repair pass that adds or rewrites entries.
    exif_data_unset_option(exif, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(exif, payload.data(), static_cast<unsigned>(std::min<std::size_t>(payload.size(), 0xFFFF)));
    Orientation result = Orientation::up;
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // Format and size are checked before two bytes are read in the byte order the block declares.
    // The entry belongs to exif, so it is used before the unref.
    if (entry != nullptr && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data != nullptr &&
        entry->size >= 2) {
        if (auto o = fromExif(exif_get_short(entry->data, exif_data_get_byte_order(exif)))) result = *o;
    }
    exif_data_unref(exif);
    return result;
}

Bitmap decodeJpeg(Data data, const ImageInfo& info, int minLongestSide) {
    JpegReader reader;
    if (!readHeader(&reader, data.data(), static_cast<unsigned long>(data.size()))) {
        throw ImageError(ImageIssue::notAnImage);
    }
    jpeg_decompress_struct& c = reader.cinfo;
    // libjpeg turns YCCK into CMYK but neither into RGB, so cmykToRgba does the last step. Both
    // outputs take four bytes per pixel and fit the same bitmap.
    bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    c.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    if (minLongestSide > 0) {
        // The smallest eighth whose longest side still covers the request; libjpeg rounds sizes up.
        std::uint64_t longest = std::max(c.image_width, c.image_height);
        // Stays 8, full size, when no smaller scale is enough. For a 4000×3000 file and a request
        // of 600, m = 1 gives 500, too small, and m = 2 gives 1000, so the output is 1000×750.
        unsigned eighths = 8;
        for (unsigned m = 1; m < 8; ++m) {
            if ((longest * m + 7) / 8 >= static_cast<std::uint64_t>(minLongestSide)) {
                eighths = m;
                break;
            }
        }
        c.scale_num = eighths;
        c.scale_denom = 8;
    }
    // Colour space and scale must be set before this call, and the output size is read after it.
    if (!startReading(&reader)) throw ImageError(ImageIssue::notAnImage);
    Bitmap b = makeBitmap(static_cast<int>(c.output_width), static_cast<int>(c.output_height));
    // The component check comes first because readRows writes rows of that many bytes per pixel
    // into a four-byte bitmap.
    if (c.output_components != 4 || !readRows(&reader, b.pixels.data(), b.bytesPerRow)) {
        throw ImageError(ImageIssue::notAnImage);
    }
    if (cmyk) cmykToRgba(b);
    b.orientation = info.orientation;
    return b;
}

}  // namespace detail

Bytes encodeJpeg(const Bitmap& source, double quality) {
    detail::validate(source);
    // clamp lets NaN through, and lround has no defined result for it.
    if (!std::isfinite(quality)) throw ImageError(ImageIssue::badRequest);
    Bitmap turned;
    // The pixels are turned because no orientation tag is written. An upright source is used in
    // place, without a copy.
    if (source.orientation != Orientation::up) turned = upright(source);
    const Bitmap& b = source.orientation == Orientation::up ? source : turned;
    if (b.width > 65500 || b.height > 65500) throw ImageError(ImageIssue::tooLarge);  // JPEG's own bound
    // 0.85 gives 85; 0.003 rounds to 0 and is raised to 1 in the call below.
    int q = static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    JpegWriteState state{nullptr, 0};
    bool ok = writeJpeg(b.pixels.data(), static_cast<unsigned>(b.width), static_cast<unsigned>(b.height),
                        b.bytesPerRow, std::max(q, 1), &state);
    Bytes out;
    if (ok) out.assign(state.out, state.out + state.size);
    std::free(state.out);
    if (!ok) throw ImageError(ImageIssue::encoding);
    return out;
}

}  // namespace brindlery::platform::image
