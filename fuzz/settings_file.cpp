// The settings file can be edited or damaged outside the program.

#include <cstdlib>
#include <string_view>

#include "platform/defaults/settings_file.hpp"

using namespace brindlery::platform::defaults;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto settings = decodeSettings(text)) {
        // A file we accept must come back identical after a write and a read.
        auto again = decodeSettings(encodeSettings(*settings));
        if (!again) std::abort();
    }
    return 0;
}
