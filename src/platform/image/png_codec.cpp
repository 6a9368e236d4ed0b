// PNG through libpng: the simplified API for reading (it keeps libpng's longjmp to itself), the full
// API for writing so that compression and filters are fixed.

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "platform/image/internal.hpp"

namespace brindlery::platform::image {

namespace detail {

// Reads in two steps, header then pixels, with the bitmap allocated between them from the declared
// size. Once the header is read, image owns libpng memory, so each exit frees it.
Bitmap decodePng(Data data) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) {
        png_image_free(&image);
        throw ImageError(ImageIssue::notAnImage);
    }
    // Asks libpng to convert whatever is stored, such as grey, palette or 16-bit samples, to 8-bit
    // RGBA.
    image.format = PNG_FORMAT_RGBA;
    Bitmap b;
    try {
        b = makeBitmap(static_cast<int>(image.width), static_cast<int>(image.height));
    } catch (...) {
        // makeBitmap can throw, and png_image has no destructor to release its memory.
        png_image_free(&image);
        throw;
    }
    if (!png_image_finish_read(&image, nullptr, b.pixels.data(), static_cast<png_int_32>(b.bytesPerRow),
                               nullptr)) {
        png_image_free(&image);
        throw ImageError(ImageIssue::notAnImage);
    }
    png_image_free(&image);
    return b;
}

}  // namespace detail

namespace {

// Plain C state only: libpng leaves this function by longjmp on error.
struct PngSink {
    unsigned char* data;
    std::size_t size;
    std::size_t capacity;
};

// Appends to a buffer that at least doubles, so many small writes cause few reallocations. From
// empty, an 8-byte write gives capacity 8, and 8 more give 8 * 2 + 8 = 24.
void sinkWrite(png_structp png, png_bytep bytes, png_size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (sink->capacity - sink->size < length) {
        std::size_t wanted = sink->capacity * 2 + length;
        auto* grown = static_cast<unsigned char*>(std::realloc(sink->data, wanted));
        // png_error does not return. The old block is still in sink->data, for encodePng to free.
        if (grown == nullptr) png_error(png, "out of memory");
        sink->data = grown;
        sink->capacity = wanted;
    }
    std::memcpy(sink->data + sink->size, bytes, length);
    sink->size += length;
}

void sinkFlush(png_structp) {}
// libpng requires an error handler that does not return; this one lands in writePng's setjmp.
void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngQuiet(png_structp, png_const_charp) {}

bool writePng(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, std::size_t stride,
              bool withAlpha, PngSink* sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // png and info are set before this point and not changed later, so they still hold their
    // values after a jump. The caller owns the sink, which outlives the failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, sink, sinkWrite, sinkFlush);
    png_set_compression_level(png, 6);
    png_set_compression_mem_level(png, 8);
    png_set_compression_strategy(png, 0);  // Z_DEFAULT_STRATEGY
    png_set_compression_window_bits(png, 15);
    // Lets libpng choose a filter for each row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Must follow png_write_info, which stores the colour type that the filler setting depends on.
    if (!withAlpha) png_set_filler(png, 0, PNG_FILLER_AFTER);  // drops the fourth byte of each pixel
    for (std::uint32_t y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(pixels + stride * y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

Bytes encodePng(const Bitmap& source) {
    detail::validate(source);
    Bitmap turned;
    if (source.orientation != Orientation::up) turned = upright(source);
    const Bitmap& b = source.orientation == Orientation::up ? source : turned;
    // One pixel with alpha below 255 is enough to need the fourth channel; a fully opaque image is
    // written as RGB.
    bool withAlpha = false;
    for (int y = 0; y < b.height && !withAlpha; ++y) {
        const std::uint8_t* row = b.pixels.data() + b.bytesPerRow * static_cast<std::size_t>(y);
        for (int x = 0; x < b.width; ++x) {
            if (row[x * 4 + 3] != 255) {
                withAlpha = true;
                break;
            }
        }
    }
    PngSink sink{nullptr, 0, 0};
    bool ok = writePng(b.pixels.data(), static_cast<std::uint32_t>(b.width), static_cast<std::uint32_t>(b.height),
                       b.bytesPerRow, withAlpha, &sink);
    Bytes out;
    if (ok) out.assign(sink.data, sink.data + sink.size);
    // The buffer comes from realloc, hence free; a null pointer is fine here.
    std::free(sink.data);
    if (!ok) throw ImageError(ImageIssue::encoding);
    return out;
}

}  // namespace brindlery::platform::image
