// HEIC/HEIF through libheif. libheif applies the container's rotation and mirroring itself, so the
// sizes it reports and the pixels it returns are already upright.

#include <libheif/heif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/image/internal.hpp"

namespace brindlery::platform::image::detail {

namespace {

// Safe to call before each use: one thread runs the initialisation and others arriving meanwhile
// wait for it to finish.
void initialise() {
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

struct ContextFree {
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree {
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree {
    void operator()(heif_image* i) const { heif_image_release(i); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;

// The primary image of the data, or null when libheif cannot read the container.
Handle openPrimary(Data data, Context& context) {
    initialise();
    // The context is stored in the caller's variable so that it outlives this function along with
    // the handle returned from it.
    context.reset(heif_context_alloc());
    if (!context) return nullptr;
    // libheif reads the caller's bytes in place, so they must stay valid and unchanged for as long
    // as the context is in use.
    heif_error err = heif_context_read_from_memory_without_copy(context.get(), data.data(), data.size(), nullptr);
    if (err.code != heif_error_Ok) return nullptr;
    heif_image_handle* handle = nullptr;
    err = heif_context_get_primary_image_handle(context.get(), &handle);
    if (err.code != heif_error_Ok) return nullptr;
    return Handle(handle);
}

}  // namespace

// Writes to info only once both sizes are known to be positive, so a false result leaves it as it
// was.
bool probeHeif(Data data, ImageInfo& info) {
    // Declared before the handle, so that on return the handle is released first and the context
    // after it.
    Context context;
    Handle handle = openPrimary(data, context);
    if (!handle) return false;
    int w = heif_image_handle_get_width(handle.get());
    int h = heif_image_handle_get_height(handle.get());
    if (w <= 0 || h <= 0) return false;
    info.width = static_cast<std::uint32_t>(w);
    info.height = static_cast<std::uint32_t>(h);
    info.frameCount = std::max(1, heif_context_get_number_of_top_level_images(context.get()));
    info.orientation = Orientation::up;
    return true;
}

Bitmap decodeHeif(Data data, const DecodeLimits& limits) {
    Context context;
    Handle handle = openPrimary(data, context);
    if (!handle) throw ImageError(ImageIssue::notAnImage);
    // Check again on the handle itself: the grid of tiles behind it is what gets decoded.
    std::uint64_t pixels = std::uint64_t(heif_image_handle_get_width(handle.get())) *
                           std::uint64_t(heif_image_handle_get_height(handle.get()));
    // The product is formed in 64 bits: 70000 × 70000 is 4,900,000,000, which would not fit in 32.
    // The test precedes the decode, so an oversized image never reaches it.
    if (pixels > limits.maxPixels) throw ImageError(ImageIssue::tooLarge);
    heif_image* raw = nullptr;
    // One interleaved plane of four bytes per pixel is requested, the same layout as a Bitmap, so
    // rows can be copied without conversion.
    heif_error err = heif_decode_image(handle.get(), &raw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
    // Takes ownership before the error is examined, so whatever was returned is released on the
    // throwing paths too.
    Image image(raw);
    if (err.code != heif_error_Ok || !image) {
        // A feature or file type that libheif reports as unsupported is kept apart from other
        // decode failures, which count as unreadable data.
        if (err.code == heif_error_Unsupported_feature || err.code == heif_error_Unsupported_filetype) {
            throw ImageError(ImageIssue::unsupported);
        }
        throw ImageError(ImageIssue::notAnImage);
    }
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    // The sizes are taken from the decoded image, not from the handle, because they must describe
    // the buffer about to be copied.
    int w = heif_image_get_width(image.get(), heif_channel_interleaved);
    int h = heif_image_get_height(image.get(), heif_channel_interleaved);
    // A stride shorter than a row of pixels would make the copies below read beyond the row.
    if (plane == nullptr || w <= 0 || h <= 0 || stride < w * 4) throw ImageError(ImageIssue::notAnImage);
    Bitmap b = makeBitmap(w, h);
    // The source may pad its rows while the new bitmap is tightly packed. With a width of 100 and
    // a stride of 448, each step copies 400 bytes and moves 448 forward in the source.
    for (int y = 0; y < h; ++y) {
        std::memcpy(b.pixels.data() + b.bytesPerRow * static_cast<std::size_t>(y),
                    plane + static_cast<std::size_t>(stride) * static_cast<std::size_t>(y), b.bytesPerRow);
    }
    return b;
}

}  // namespace brindlery::platform::image::detail
