// WebP through libwebp; an animation gives its first frame, composed on its canvas.

#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>

#include "platform/image/internal.hpp"

namespace brindlery::platform::image::detail {

// Fills only the size. An animation reports its canvas here, and false leaves info untouched.
bool probeWebpFeatures(Data data, ImageInfo& info) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) return false;
    if (features.width <= 0 || features.height <= 0) return false;
    info.width = static_cast<std::uint32_t>(features.width);
    info.height = static_cast<std::uint32_t>(features.height);
    return true;
}

Bitmap decodeWebp(Data data, const ImageInfo& info) {
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data.data(), data.size(), &features) != VP8_STATUS_OK) {
        throw ImageError(ImageIssue::notAnImage);
    }
    // Sized from the probed info; both decoding paths below depend on that matching the data.
    Bitmap b = makeBitmap(static_cast<int>(info.width), static_cast<int>(info.height));
    if (!features.has_animation) {
        // A still image is decoded straight into the bitmap, and libwebp returns null if the
        // buffer is too small.
        if (WebPDecodeRGBAInto(data.data(), data.size(), b.pixels.data(), b.pixels.size(),
                               static_cast<int>(b.bytesPerRow)) == nullptr) {
            throw ImageError(ImageIssue::notAnImage);
        }
        return b;
    }
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) throw ImageError(ImageIssue::notAnImage);
    // Plain RGBA order, alpha not premultiplied, the same as the still path.
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    // Only points at the input, which must stay alive until the decoder is deleted.
    WebPData webp{data.data(), data.size()};
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&webp, &options);
    if (decoder == nullptr) throw ImageError(ImageIssue::notAnImage);
    WebPAnimInfo anim;
    std::uint8_t* frame = nullptr;
    int timestamp = 0;
    // The canvas must match the bitmap's size because the copy below takes pixels.size() bytes
    // from the frame. One call to GetNext gives the first frame.
    bool ok = WebPAnimDecoderGetInfo(decoder, &anim) && anim.canvas_width == info.width &&
              anim.canvas_height == info.height && WebPAnimDecoderGetNext(decoder, &frame, &timestamp) &&
              frame != nullptr;
    // The frame buffer belongs to the decoder, so it is copied before the delete.
    if (ok) std::memcpy(b.pixels.data(), frame, b.pixels.size());
    WebPAnimDecoderDelete(decoder);
    if (!ok) throw ImageError(ImageIssue::notAnImage);
    return b;
}

}  // namespace brindlery::platform::image::detail
