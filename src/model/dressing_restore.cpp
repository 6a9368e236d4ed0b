#include "model/dressing.hpp"

#include <cstdint>
#include <string>
#include <utility>

#include "platform/crypto/random.hpp"
#include "platform/files/files.hpp"

namespace brindlery::model {

namespace files = platform::files;

namespace {

// An empty library's file is a few hundred bytes; anything this large is not the file we showed.
constexpr std::uint64_t maxEmptyFileBytes = 23'999'999;

}  // namespace

bool Dressing::restoreArchive(const std::function<LibraryData(const LibraryData&)>& restoring) {
    if (protectedRead_) return false;
    LibraryData installed = restoring(data_);
    const std::string bytes = encodeLibrary(installed);
    std::string receipt = platform::crypto::makeUUID();

    const std::filesystem::path file = libraryFile();
    const files::Attributes attributes = files::attributes(file);
    if (!attributes.exists) {
        // Created whole or not at all, and never over a file that appeared meanwhile: a torn first
        // write would lock every later launch into read-only mode.
        files::createExclusively(file, bytes);
    } else {
        if (attributes.isSymlink || !attributes.isRegular || attributes.size > maxEmptyFileBytes) return false;
        const Bytes existing = files::readFile(file, maxEmptyFileBytes);
        const LibraryData onDisk =
            decodeLibrary(std::string_view(reinterpret_cast<const char*>(existing.data()), existing.size()));
        // Both sides are encoded again, so key order and white space in the file do not matter.
        if (!onDisk.emptyForRestore() || encodeLibrary(onDisk) != encodeLibrary(data_)) return false;
        writer_(file, bytes);
    }

    data_ = std::move(installed);
    notify();
    setArchiveReceipt(std::move(receipt));
    return true;
}

}  // namespace brindlery::model
