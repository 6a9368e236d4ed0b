// Arbitrary bytes as a library file: either a library that re-encodes and decodes to an equal
// value, or a decoding error. Anything else (a crash, another exception, an unstable value) aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "model/library.hpp"
#include "platform/json/json.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brindlery;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    model::LibraryData library;
    try {
        library = model::decodeLibrary(bytes);
    } catch (const platform::json::JsonError&) {
        return 0;
    }
    // Decoded values are finite or came from finite JSON numbers, so encoding must succeed.
    const std::string encoded = model::encodeLibrary(library);
    if (!(model::decodeLibrary(encoded) == library)) std::abort();
    if (model::encodeLibrary(model::decodeLibrary(encoded)) != encoded) std::abort();
    return 0;
}
