#include "model/dressing.hpp"

#include <exception>
#include <utility>

#include "platform/base/error.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/files.hpp"

namespace brindlery::model {

namespace files = platform::files;

namespace {

void writeLibraryFile(const std::filesystem::path& file, std::string_view bytes) {
    files::writeAtomically(file, bytes);
}

}  // namespace

Dressing::Dressing(std::filesystem::path folder, LibraryWriter writer)
    : folder_(std::move(folder)), writer_(writer ? std::move(writer) : LibraryWriter(writeLibraryFile)) {
    load();
}

void Dressing::setAlert(std::optional<std::string> text) {
    alert_ = std::move(text);
    notify();
}

void Dressing::setArchiveReceipt(std::optional<std::string> receipt) {
    archiveReceipt_ = std::move(receipt);
    notify();
}

void Dressing::setUndoRemoval(std::optional<DiscardedGarment> removal) {
    undoRemoval_ = std::move(removal);
    notify();
}

void Dressing::fail(std::string text) { setAlert(std::move(text)); }

void Dressing::load() {
    const std::filesystem::path file = libraryFile();
    try {
        // Only a path with nothing at all there is a first launch; anything else (a dangling link,
        // a folder, a file we may not read) is an unreadable library and must not be overwritten.
        if (!files::attributes(file).exists) {
            protectedRead_ = false;
            return;
        }
        const Bytes bytes = files::readFile(file, maxFileBytes);
        LibraryData library =
            decodeLibrary(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        if (!hasFullRoutine(library) || !passesIdentifierCheck(library)) {
            throw Error<files::FileIssue>(files::FileIssue::corrupt);
        }
        data_ = std::move(library);
        protectedRead_ = false;
        notify();
    } catch (const std::exception& error) {
        protectedRead_ = true;
        fail(std::string(dressing_text::loadFailed) + error.what());
    }
}

void Dressing::change(const Mutation& mutation) { commit(mutation); }

bool Dressing::commit(const Mutation& mutation) {
    if (protectedRead_) {
        fail(std::string(dressing_text::readOnly));
        return false;
    }
    LibraryData copy = data_;
    mutation(copy);
    if (!passesIdentifierCheck(copy)) {
        fail(std::string(dressing_text::duplicateID));
        return false;
    }
    // The load refuses any other week length, so writing one would lock the next launch out.
    if (!hasFullRoutine(copy)) {
        fail(std::string(dressing_text::badRoutine));
        return false;
    }
    try {
        const std::string bytes = encodeLibrary(copy);
        writer_(libraryFile(), bytes);
    } catch (const std::exception& error) {
        fail(std::string(dressing_text::saveFailed) + error.what());
        return false;
    }
    data_ = std::move(copy);
    notify();
    return true;
}

}  // namespace brindlery::model
