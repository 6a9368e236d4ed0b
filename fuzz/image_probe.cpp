// Outside image bytes: the header probe, then a decode under a small pixel cap. Any ImageError is a
// correct answer; a crash, a leak or a hang is not.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/image/codec.hpp"
#include "platform/image/probe.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brindlery::platform::image;
    std::span<const std::uint8_t> bytes(data, size);
    try {
        probe(bytes);
    } catch (const ImageError&) {
    }
    try {
        thumbnail(bytes, 64, DecodeLimits{4'000'000});
    } catch (const ImageError&) {
    }
    return 0;
}
