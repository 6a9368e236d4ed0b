// The first frame of a GIF through giflib, composed on the logical screen (transparent elsewhere).
// Only the first image is decoded, so a file of many frames costs no more than one.

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/image/internal.hpp"

namespace brindlery::platform::image::detail {

namespace {

// The read position behind giflib's callback. It never passes the end of the data, so the
// remaining length can't wrap.
struct Source {
    Data data;
    std::size_t pos = 0;
};

// Gives fewer bytes than asked at the end of the data, which giflib takes as a failed read. A
// negative length counts as 0.
int readSource(GifFileType* gif, GifByteType* out, int length) {
    auto* source = static_cast<Source*>(gif->UserData);
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(length, 0)),
                                          source->data.size() - source->pos);
    std::memcpy(out, source->data.data() + source->pos, n);
    source->pos += n;
    return static_cast<int>(n);
}

// The close error is dropped, since a deleter has no way to report it.
struct GifClose {
    void operator()(GifFileType* gif) const {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

[[noreturn]] void fail() { throw ImageError(ImageIssue::notAnImage); }

}  // namespace

Bitmap decodeGif(Data data, const DecodeLimits& limits) {
    // Declared before gif so that it is destroyed after it: giflib keeps a pointer to this object
    // for its callback.
    Source source{data};
    int error = 0;
    std::unique_ptr<GifFileType, GifClose> gif(DGifOpen(&source, readSource, &error));
    if (!gif) fail();
    if (gif->SWidth <= 0 || gif->SHeight <= 0) fail();
    Bitmap canvas = makeBitmap(gif->SWidth, gif->SHeight);
    // Colour indices run from 0 to 255, so -1 matches none until a graphics control block names
    // one.
    int transparent = -1;
    for (;;) {
        GifRecordType record;
        if (DGifGetRecordType(gif.get(), &record) != GIF_OK) fail();
        if (record == TERMINATE_RECORD_TYPE) fail();  // no image at all
        if (record == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* block = nullptr;
            if (DGifGetExtension(gif.get(), &code, &block) != GIF_OK) fail();
            // The first byte is the block's length, so at least 4 is needed before block[4] may be
            // read. The low bit of block[1] says whether that index is in use.
            if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4 && (block[1] & 1)) {
                transparent = block[4];
            }
            // The remaining sub-blocks must be consumed up to the null one, or the next record
            // would be read from the middle of this extension.
            while (block != nullptr) {
                if (DGifGetExtensionNext(gif.get(), &block) != GIF_OK) fail();
            }
            continue;
        }
        if (record != IMAGE_DESC_RECORD_TYPE) continue;
        if (DGifGetImageDesc(gif.get()) != GIF_OK) fail();
        const GifImageDesc& desc = gif->Image;
        // A frame's own palette takes precedence over the one shared by the whole file.
        const ColorMapObject* colours = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        if (colours == nullptr || desc.Width <= 0 || desc.Height <= 0) fail();
        // The frame declares its own size, apart from the screen's, so it is bounded before the
        // row buffers are allocated. The product is taken in 64 bits.
        if (std::uint64_t(desc.Width) * std::uint64_t(desc.Height) > limits.maxPixels) {
            throw ImageError(ImageIssue::tooLarge);
        }
        std::vector<GifPixelType> row(static_cast<std::size_t>(desc.Width));
        // Interlaced rows arrive in four passes.
        std::vector<int> order;
        order.reserve(static_cast<std::size_t>(desc.Height));
        // For a height of 10 the rows arrive as 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
        if (desc.Interlace) {
            const int starts[4] = {0, 4, 2, 1};
            const int steps[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = starts[pass]; y < desc.Height; y += steps[pass]) order.push_back(y);
            }
        } else {
            for (int y = 0; y < desc.Height; ++y) order.push_back(y);
        }
        for (int y : order) {
            // Each row is decoded even when it falls outside the canvas, because the compressed
            // data is one continuous stream and a skipped read would shift the rows after it.
            if (DGifGetLine(gif.get(), row.data(), desc.Width) != GIF_OK) fail();
            int cy = desc.Top + y;
            if (cy < 0 || cy >= canvas.height) continue;
            std::uint8_t* out = canvas.pixels.data() + canvas.bytesPerRow * static_cast<std::size_t>(cy);
            for (int x = 0; x < desc.Width; ++x) {
                int cx = desc.Left + x;
                int index = row[static_cast<std::size_t>(x)];
                // Skipped pixels keep the canvas's transparent zeros. The last test stops an index
                // beyond a short palette from reading past its colours.
                if (cx < 0 || cx >= canvas.width || index == transparent || index >= colours->ColorCount) continue;
                const GifColorType& c = colours->Colors[index];
                std::uint8_t* p = out + static_cast<std::size_t>(cx) * 4;
                p[0] = c.Red;
                p[1] = c.Green;
                p[2] = c.Blue;
                p[3] = 255;
            }
        }
        // Returning inside the loop is what ends the work after the first image.
        return canvas;
    }
}

}  // namespace brindlery::platform::image::detail
