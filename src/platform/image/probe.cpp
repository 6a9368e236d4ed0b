/*
 * Recognises an image by its first bytes and hands it to one reader per format, which walks the
 * container's chunks, segments, blocks or boxes. Each reader fills an ImageInfo with type, size
 * and frame count where the format has one. Damage that leaves no usable size throws, while data
 * cut short later only leaves `complete` false. WebP and HEIF sizes come from library helpers, and
 * the walk here then judges whether the container is whole. The readers rely on the minimum
 * lengths that probe checks before calling them.
 */
#include "platform/image/probe.hpp"

#include <cstring>

#include "platform/image/internal.hpp"

namespace brindlery::platform::image {

using detail::be16;
using detail::be32;
using detail::le16;
using detail::le32;

std::string_view rawValue(ImageType type) {
    switch (type) {
        case ImageType::png: return "png";
        case ImageType::jpeg: return "jpeg";
        case ImageType::heic: return "heic";
        case ImageType::heif: return "heif";
        case ImageType::webp: return "webp";
        case ImageType::gif: return "gif";
        case ImageType::other: return "other";
    }
    return {};
}

template <>
std::optional<ImageType> fromRaw<ImageType>(std::string_view raw) {
    // Only types listed in imageTypeCases can be found, so a new type must be added there too.
    for (auto t : allCases<ImageType>) {
        if (rawValue(t) == raw) return t;
    }
    return std::nullopt;
}

std::string_view typeIdentifier(ImageType type) {
    switch (type) {
        case ImageType::png: return "public.png";
        case ImageType::jpeg: return "public.jpeg";
        case ImageType::heic: return "public.heic";
        case ImageType::heif: return "public.heif";
        case ImageType::webp: return "org.webmproject.webp";
        case ImageType::gif: return "com.compuserve.gif";
        case ImageType::other: return "public.image";
    }
    return {};
}

namespace {

using Data = detail::Data;

// The length is compared before the bytes, so a short input gives false.
bool startsWith(Data d, std::size_t at, const char* text) {
    std::size_t n = std::strlen(text);
    return d.size() >= at + n && std::memcmp(d.data() + at, text, n) == 0;
}

[[noreturn]] void notAnImage() { throw ImageError(ImageIssue::notAnImage); }

ImageInfo probePng(Data d) {
    ImageInfo info;
    info.type = ImageType::png;
    // Signature (8), then IHDR: length 13, type, width, height, …, CRC.
    if (d.size() < 8 + 8 + 13 || be32(&d[8]) != 13 || !startsWith(d, 12, "IHDR")) notAnImage();
    info.width = be32(&d[16]);
    info.height = be32(&d[20]);
    // PNG limits both sides to 31 bits, which also lets them fit an int later.
    if (info.width == 0 || info.height == 0 || info.width > 0x7fffffffu || info.height > 0x7fffffffu) {
        notAnImage();
    }
    bool seenData = false;
    std::size_t pos = 8;
    // 12 bytes are a chunk's length, type and CRC. pos never passes the end, so the subtraction
    // cannot wrap.
    while (d.size() - pos >= 12) {
        std::uint32_t length = be32(&d[pos]);
        if (length > 0x7fffffffu || d.size() - pos - 12 < length) break;  // cut short
        const std::uint8_t* type = &d[pos + 4];
        const std::uint8_t* body = &d[pos + 8];
        // The body holds a frame count and a play count, four bytes each.
        if (std::memcmp(type, "acTL", 4) == 0 && !seenData && length >= 8) {
            // An animation counts its frames only when it is declared before the image data.
            std::uint32_t frames = be32(body);
            info.frameCount = frames == 0 ? 1 : static_cast<int>(std::min<std::uint32_t>(frames, 0x7fffffff));
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            seenData = true;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            // An end chunk with no image data before it does not make the file complete.
            info.complete = seenData;
            break;
        }
        // IHDR has length 13, so pos goes from 8 to 8 + 12 + 13 = 33.
        pos += 12 + length;
    }
    return info;
}

// C4, C8 and CC lie in the frame header range but mark Huffman tables, a reserved code and
// arithmetic coding conditions.
bool isFrameHeader(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

ImageInfo probeJpeg(Data d) {
    ImageInfo info;
    info.type = ImageType::jpeg;
    bool sawFrame = false;
    // Starts after the two-byte start marker; probe has checked at least three bytes.
    std::size_t pos = 2;
    while (d.size() - pos >= 4) {
        if (d[pos] != 0xFF) break;
        std::uint8_t marker = d[pos + 1];
        if (marker == 0xFF) {  // fill byte
            ++pos;
            continue;
        }
        // These markers stand alone, with no length field after them.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9) break;  // end before any scan
        // The length counts its own two bytes but not the marker. With 17 the body is 15 bytes,
        // and the next marker is at pos + 19.
        std::uint32_t length = be16(&d[pos + 2]);
        if (length < 2 || d.size() - pos - 2 < length) break;
        Data body = d.subspan(pos + 4, length - 2);
        if (isFrameHeader(marker) && !sawFrame && body.size() >= 5) {
            sawFrame = true;
            // Byte 0 is the sample precision; height comes before width.
            info.height = be16(&body[1]);
            info.width = be16(&body[3]);
        } else if (marker == 0xE1 && body.size() > 6 && std::memcmp(body.data(), "Exif\0\0", 6) == 0 &&
                   info.orientation == Orientation::up) {
            // A later Exif segment is looked at only while the orientation is still up.
            info.orientation = detail::exifOrientation(body);
        } else if (marker == 0xDA) {
            // Entropy-coded data stuffs every FF with 00, so FF D9 after the first scan header can only
            // be the end-of-image marker.
            for (std::size_t i = pos + 2 + length; i + 1 < d.size(); ++i) {
                if (d[i] == 0xFF && d[i + 1] == 0xD9) {
                    info.complete = true;
                    break;
                }
            }
            break;
        }
        pos += 2 + length;
    }
    // A file cut after its frame header still passes, with its size known and `complete` false.
    if (!sawFrame || info.width == 0 || info.height == 0) notAnImage();
    return info;
}

ImageInfo probeGif(Data d) {
    ImageInfo info;
    info.type = ImageType::gif;
    // 6 bytes of signature and 7 of screen descriptor.
    if (d.size() < 13) notAnImage();
    info.width = le16(&d[6]);
    info.height = le16(&d[8]);
    if (info.width == 0 || info.height == 0) notAnImage();
    std::size_t pos = 13;
    // The low three bits give the colour table's size: 7 means 2^8 = 256 entries of 3 bytes, 768
    // in all.
    if (d[10] & 0x80) pos += 3u * (1u << ((d[10] & 7) + 1));
    // Skips a run of data sub-blocks; false when the data ends inside it.
    auto skipBlocks = [&]() {
        while (pos < d.size()) {
            std::uint8_t size = d[pos++];
            if (size == 0) return true;
            // This may step past the end; the loop test then fails and the run counts as cut.
            pos += size;
        }
        return false;
    };
    int frames = 0;
    while (pos < d.size()) {
        std::uint8_t introducer = d[pos];
        if (introducer == 0x3B) {
            info.complete = frames > 0;
            break;
        }
        if (introducer == 0x21) {
            // Steps over the introducer and the label, leaving pos at the first sub-block.
            pos += 2;
            if (!skipBlocks()) break;
        } else if (introducer == 0x2C) {
            if (d.size() - pos < 10) break;
            std::uint8_t flags = d[pos + 9];
            pos += 10;
            if (flags & 0x80) pos += 3u * (1u << ((flags & 7) + 1));
            pos += 1;  // LZW minimum code size
            if (pos > d.size() || !skipBlocks()) break;
            // Counted only after its data ended properly, so a cut image is left out.
            ++frames;
        } else {
            break;  // not a GIF block: the rest is garbage
        }
    }
    info.frameCount = frames == 0 ? 1 : frames;
    return info;
}

ImageInfo probeWebp(Data d) {
    ImageInfo info;
    info.type = ImageType::webp;
    if (!detail::probeWebpFeatures(d, info)) notAnImage();
    // The RIFF size leaves out the first 8 bytes. 64 bits keep the sum from wrapping.
    std::uint64_t riffEnd = std::uint64_t{le32(&d[4])} + 8;
    int frames = 0;
    std::size_t pos = 12;
    bool chunksWhole = true;
    while (pos < riffEnd && pos < d.size()) {
        if (d.size() - pos < 8) {
            chunksWhole = false;
            break;
        }
        std::uint64_t size = le32(&d[pos + 4]);
        // Chunks are padded to an even length: a size of 5 moves pos by 8 + 5 + 1 = 14.
        std::uint64_t next = pos + 8 + size + (size & 1);
        // Counted before the bounds check, so a frame cut short is included.
        if (std::memcmp(&d[pos], "ANMF", 4) == 0) ++frames;
        if (next > d.size()) {
            chunksWhole = false;
            break;
        }
        pos = static_cast<std::size_t>(next);
    }
    info.frameCount = frames == 0 ? 1 : frames;
    info.complete = chunksWhole && riffEnd <= d.size();
    return info;
}

bool isoBrand(Data d) {
    return d.size() >= 16 && startsWith(d, 4, "ftyp");
}

ImageInfo probeIso(Data d) {
    ImageInfo info;
    std::uint32_t ftypSize = be32(&d[0]);
    // Compatible brands start at 16, after the major brand at 8 and the minor version at 12. A box
    // of 24 bytes has two, at 16 and 20.
    std::size_t brandsEnd = std::min<std::size_t>(ftypSize < 16 ? 16 : ftypSize, d.size());
    auto hasBrand = [&](std::initializer_list<const char*> brands) {
        for (const char* b : brands) {
            if (startsWith(d, 8, b)) return true;
            for (std::size_t at = 16; at + 4 <= brandsEnd; at += 4) {
                if (startsWith(d, at, b)) return true;
            }
        }
        return false;
    };
    // The order matters: a file naming both a HEVC brand and the general "mif1" is heic, and an
    // AVIF major brand is tested before "mif1" can claim it.
    if (hasBrand({"heic", "heix", "heim", "heis", "hevc", "hevx"})) {
        info.type = ImageType::heic;
    } else if (startsWith(d, 8, "avif") || startsWith(d, 8, "avis")) {
        info.type = ImageType::other;
    } else if (hasBrand({"mif1", "msf1", "heif"})) {
        info.type = ImageType::heif;
    } else {
        notAnImage();  // a video or another ISO media file
    }
    // Every top-level box must lie within the data.
    bool whole = true;
    std::size_t pos = 0;
    while (pos < d.size()) {
        if (d.size() - pos < 8) {
            whole = false;
            break;
        }
        std::uint64_t size = be32(&d[pos]);
        // Size 1 means that a 64-bit size follows the type, which makes the box header 16 bytes.
        if (size == 1) {
            if (d.size() - pos < 16) {
                whole = false;
                break;
            }
            size = (std::uint64_t{be32(&d[pos + 8])} << 32) | be32(&d[pos + 12]);
            if (size < 16) {
                whole = false;
                break;
            }
        } else if (size == 0) {
            break;  // runs to the end of the file
        } else if (size < 8) {
            whole = false;
            break;
        }
        // Compared with what remains, so pos cannot pass the end or wrap.
        if (size > d.size() - pos) {
            whole = false;
            break;
        }
        pos += static_cast<std::size_t>(size);
    }
    if (!detail::probeHeif(d, info)) notAnImage();
    // Set after probeHeif, so the box walk has the last word.
    info.complete = whole;
    return info;
}

}  // namespace

ImageInfo probe(std::span<const std::uint8_t> data) {
    // The line endings and the 1A byte are part of the signature, so a file altered by text
    // conversion does not match.
    static const std::uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (data.size() >= 8 && std::memcmp(data.data(), pngSignature, 8) == 0) return probePng(data);
    if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return probeJpeg(data);
    if (startsWith(data, 0, "GIF87a") || startsWith(data, 0, "GIF89a")) return probeGif(data);
    if (data.size() >= 16 && startsWith(data, 0, "RIFF") && startsWith(data, 8, "WEBP")) return probeWebp(data);
    // Last, since "ftyp" is shared by many media files; probeIso sorts them by brand.
    if (isoBrand(data)) return probeIso(data);
    notAnImage();
}

}  // namespace brindlery::platform::image
