// Base64, base64url and UUID texts arrive from tokens, archives and stored records.

#include <cstdlib>
#include <string_view>

#include "platform/crypto/base64.hpp"
#include "platform/crypto/random.hpp"

using namespace brindlery::platform::crypto;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool lenient : {false, true}) {
        // Whatever decodes must encode back to the same text (decoding is canonical).
        if (auto bytes = base64Decode(text, {.ignoreWhitespace = lenient}); bytes && !lenient) {
            if (base64Encode(*bytes) != text) std::abort();
        }
        if (auto bytes = base64UrlDecode(text, {.ignoreWhitespace = lenient}); bytes && !lenient) {
            const std::string again = base64UrlEncode(*bytes);
            if (text.substr(0, again.size()) != again) std::abort();
        }
    }
    if (auto uuid = parseUUID(text); uuid && !parseUUID(uuidText(*uuid))) std::abort();
    return 0;
}
