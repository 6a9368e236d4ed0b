// Arbitrary bytes as a URL reference: nothing may crash; what parses prints back identically and
// parses again to the same parts; query items read back as they were set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/url/url.hpp"

using namespace brindlery::platform::url;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto parsed = parse(text)) {
        if (parsed->text() != text) std::abort();
        const auto again = parse(parsed->text());
        if (!again || *again != *parsed) std::abort();
        const auto items = parsed->queryItems();
        auto copy = *parsed;
        copy.setQueryItems(items);
        if (copy.queryItems() != items) std::abort();
        (void)parsed->hostName();
        (void)parsed->absoluteString();
    }
    const auto decoded = percentDecoded(text);
    if (percentDecoded(percentEncoded(text)) != std::string(text)) std::abort();
    (void)decoded;
    return 0;
}
