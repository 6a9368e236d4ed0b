/*
 * Checks a photo name byte by byte and, if it passes, picks the stored copy or else the bundled
 * one.
 */
#include "model/photo_paths.hpp"

#include <string>
#include <system_error>

#include "platform/files/file_names.hpp"

namespace brindlery::model {

bool isSafePhotoName(std::string_view name) noexcept {
    if (!platform::files::isBareFileName(name)) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // Unsigned, because with a signed char the bytes of accented letters would be negative and
        // fail the < 0x20 test.
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '\\') return false;
        // U+0080…U+009F are C2 80…C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < name.size()) {
            const auto next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return false;
        }
    }
    return true;
}

std::optional<std::filesystem::path> photoPath(const std::filesystem::path& documents, std::string_view name) {
    if (!isSafePhotoName(name)) return std::nullopt;
    const std::filesystem::path fileName{std::string(name)};
    std::filesystem::path stored = documents / std::string(photosFolderName) / fileName;
    std::error_code error;
    // With the error code, a failed lookup does not throw but counts as no stored file, and the
    // bundled path is returned.
    if (std::filesystem::exists(stored, error)) return stored;
    return documents / std::string(seedPhotosFolderName) / fileName;
}

}  // namespace brindlery::model
