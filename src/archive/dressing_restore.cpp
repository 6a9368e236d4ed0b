#include "archive/dressing_restore.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "archive/archive_contents.hpp"
#include "model/dressing_library.hpp"
#include "model/photo_paths.hpp"
#include "platform/files/file_issue.hpp"
#include "platform/files/file_names.hpp"
#include "platform/files/files.hpp"
#include "platform/image/codec.hpp"
#include "platform/image/probe.hpp"
#include "platform/json/parse.hpp"
#include "platform/runtime/task.hpp"
#include "platform/text/text.hpp"

namespace brindlery::archive {

namespace files = platform::files;
namespace image = platform::image;
using model::Garment;
using model::LibraryData;

namespace {

[[noreturn]] void refuse(ArchiveIssue issue) { throw ArchiveError(issue); }

void require(bool condition, ArchiveIssue issue = ArchiveIssue::content) {
    if (!condition) refuse(issue);
}

std::string_view textOf(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool sameBytes(std::span<const std::uint8_t> a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), reinterpret_cast<const std::uint8_t*>(b.data()));
}

// ---- Record rules ---------------------------------------------------------------------------

std::vector<const Garment*> piecesOf(const LibraryData& library) {
    std::vector<const Garment*> pieces;
    pieces.reserve(library.garments.size() + (library.trash ? library.trash->size() : 0));
    for (const Garment& garment : library.garments) pieces.push_back(&garment);
    if (library.trash) {
        for (const auto& discarded : *library.trash) pieces.push_back(&discarded.piece);
    }
    return pieces;
}

bool validPiece(const Garment& piece) {
    const std::string& id = piece.id;
    if (id.empty() || id.size() > 255) return false;
    if (platform::text::containsControl(id) || id.find_first_of("/\\:") != std::string::npos) return false;
    if (platform::text::trimmed(piece.name).empty()) return false;
    return piece.warmth >= 0 && piece.warmth <= 4 && piece.formality >= 0 && piece.formality <= 3;
}

// Within about a thousand years of 1970; NaN and infinities fail every comparison.
bool plausibleDate(platform::dates::Date date) {
    const double unix = date.unixTime();
    return std::isfinite(unix) && std::fabs(unix) < 32'000'000'000.0;
}

bool validForecast(const model::Forecast& f) {
    const auto within = [](double value, double low, double high) { return value >= low && value <= high; };
    return within(f.low, -150, 150) && within(f.high, -150, 150) && f.rain >= 0 && f.rain <= 100 &&
           within(f.wind, 0, 1000);
}

// One photo entry: a single complete PNG, JPEG, HEIC or HEIF image within the pixel limits, from
// which a small thumbnail can be decoded. Only the thumbnail is ever decoded, and it is dropped at
// once, so each photo's memory is released before the next one.
bool readableImage(std::span<const std::uint8_t> data) {
    try {
        const image::ImageInfo info = image::probe(data);
        if (info.frameCount != 1 || !info.complete) return false;
        if (info.type != image::ImageType::png && info.type != image::ImageType::jpeg &&
            info.type != image::ImageType::heic && info.type != image::ImageType::heif) {
            return false;
        }
        if (info.width < 1 || info.width > maxPhotoSide || info.height < 1 || info.height > maxPhotoSide) return false;
        if (info.pixelCount() > maxPhotoPixels) return false;
        image::DecodeLimits limits;
        limits.maxPixels = maxPhotoPixels;
        const image::Bitmap small = image::thumbnail(data, 32, limits);
        return small.width >= 1 && small.height >= 1;
    } catch (const std::exception&) {
        return false;
    }
}

// ---- Merging --------------------------------------------------------------------------------

template <class Map>
void complete(Map& into, const Map& from) {
    for (const auto& [key, value] : from) {
        const auto [at, inserted] = into.emplace(key, value);
        if (!inserted && !(at->second == value)) refuse(ArchiveIssue::conflict);
    }
}

template <class Map>
void completeOptional(std::optional<Map>& into, const std::optional<Map>& from) {
    if (!from) return;
    if (!into) into.emplace();
    complete(*into, *from);
}

std::string count(std::size_t number, std::string_view word) {
    std::string text = std::to_string(number);
    text += ' ';
    text += word;
    if (number >= 2) text += 's';
    return text;
}

// ---- Files ----------------------------------------------------------------------------------

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);  // a failed close changes nothing for a read
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

DressingRestore DressingRestore::read(const std::filesystem::path& file) {
    const files::Attributes attributes = files::attributes(file);
    if (!attributes.exists) throw Error<files::FileIssue>(files::FileIssue::notFound);
    if (!attributes.isRegular || attributes.isSymlink || attributes.size < 1) refuse(ArchiveIssue::format);
    if (attributes.size > maxArchiveBytes) refuse(ArchiveIssue::limit);

    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        // Swapped for a link since it was examined.
        if (errno == ELOOP) refuse(ArchiveIssue::format);
        throw Error<files::FileIssue>(files::FileIssue::readFailed, std::string(" : ") + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throw Error<files::FileIssue>(files::FileIssue::readFailed, std::string(" : ") + std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) refuse(ArchiveIssue::format);

    // Reads until the end of the file, however short each read is, and never more than one byte past
    // the size found: a file that grew meanwhile stops there and is refused below.
    Bytes bytes;
    try {
        bytes = files::readDescriptor(fd.get(), static_cast<std::size_t>(attributes.size));
    } catch (const Error<files::FileIssue>& error) {
        if (error.code() == files::FileIssue::tooLarge) refuse(ArchiveIssue::format);
        throw;
    }
    if (bytes.empty() || bytes.size() != attributes.size) refuse(ArchiveIssue::format);
    return DressingRestore(std::move(bytes));
}

DressingRestore::DressingRestore(Bytes bytes) : DressingRestore(std::make_shared<const Bytes>(std::move(bytes))) {}

DressingRestore::DressingRestore(std::shared_ptr<const Bytes> bytes) : zip_(std::move(bytes)) {
    const auto libraryData = zip_.data(libraryEntryName);
    const auto garmentsData = zip_.data(garmentsEntryName);
    const auto catalogueData = zip_.data(catalogueEntryName);
    require(libraryData && garmentsData && catalogueData);

    std::vector<Garment> garments;
    try {
        library_ = model::decodeLibrary(textOf(*libraryData));
        const platform::json::Value list = platform::json::parse(textOf(*garmentsData));
        if (!list.is_array()) refuse(ArchiveIssue::content);
        garments.reserve(list.size());
        const platform::json::Path root;
        for (std::size_t i = 0; i < list.size(); ++i) garments.push_back(model::garmentFromJson(list[i], root.index(i)));
    } catch (const ArchiveError&) {
        throw;
    } catch (const std::exception&) {
        refuse(ArchiveIssue::content);
    }
    require(garments == library_.garments);

    const auto inventory = model::inventoryIDs(library_);
    const std::size_t trashCount = library_.trash ? library_.trash->size() : 0;
    require(inventory.size() == library_.garments.size() + trashCount);
    require(library_.routine.size() == 7);
    require(!inventory.empty() && inventory.size() <= maxRestorePieces);
    require(library_.journal.size() + library_.saved.size() <= maxRestoreOutfits);

    require(sameBytes(*catalogueData, ArchiveContents::csv(garments, false)) ||
            sameBytes(*catalogueData, ArchiveContents::csv(garments, true)));

    const auto pieces = piecesOf(library_);
    for (const Garment* piece : pieces) require(validPiece(*piece));

    std::unordered_set<std::string_view> fitIDs;
    const auto checkFit = [&](const model::SavedFit& fit) {
        require(!fit.id.empty() && fitIDs.insert(fit.id).second);
        require(!fit.pieces.empty());
        std::unordered_set<std::string_view> inFit;
        for (const std::string& id : fit.pieces) require(inFit.insert(id).second && inventory.contains(id));
        require(plausibleDate(fit.day) && plausibleDate(fit.whenSaved));
        require(validForecast(fit.forecast));
    };
    for (const auto& fit : library_.journal) checkFit(fit);
    for (const auto& fit : library_.saved) checkFit(fit);
    for (const auto& [day, forecast] : library_.manual) require(validForecast(forecast));

    std::set<std::string> names;
    for (const Garment* piece : pieces) {
        for (const auto* name : {&piece->photo, &piece->originalPhoto, &piece->editedPhoto}) {
            if (*name) names.insert(**name);
        }
    }
    require(zip_.ranges().size() == fixedEntryNames.size() + names.size(), ArchiveIssue::photo);
    for (const std::string& name : names) {
        require(StoredEntries::validName(name), ArchiveIssue::photo);
        const auto data = zip_.data(std::string(photosEntryPrefix) + name);
        require(data && readableImage(*data), ArchiveIssue::photo);
    }
    photos_.assign(names.begin(), names.end());
}

std::string DressingRestore::summary() const {
    std::string text = count(library_.garments.size(), "pièce");
    text += " · ";
    text += count(photos_.size(), "photo");
    if (!library_.journal.empty() || !library_.saved.empty()) {
        std::vector<std::string> parts;
        if (!library_.journal.empty()) parts.push_back(count(library_.journal.size(), "tenue"));
        if (!library_.saved.empty()) parts.push_back(count(library_.saved.size(), "favori"));
        text += '\n';
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i > 0) text += " · ";
            text += parts[i];
        }
    }
    if (library_.trash && !library_.trash->empty()) {
        text += '\n';
        text += std::to_string(library_.trash->size());
        text += " dans la corbeille";
    }
    text += "\n\nTes notes et tes réglages seront conservés. Aucun envoi en ligne.";
    return text;
}

LibraryData DressingRestore::restoring(const LibraryData& current) const {
    if (!current.emptyForRestore()) refuse(ArchiveIssue::occupied);
    LibraryData result = library_;

    const LibraryData fresh;
    if (current.routine == fresh.routine || current.routine == library_.routine) {
        // the backup's week stays
    } else if (library_.routine == fresh.routine) {
        result.routine = current.routine;
    } else {
        refuse(ArchiveIssue::conflict);
    }

    if (!library_.walkthrough) result.walkthrough = current.walkthrough;
    else if (current.walkthrough && *current.walkthrough != *library_.walkthrough) refuse(ArchiveIssue::conflict);

    complete(result.occasions, current.occasions);
    complete(result.manual, current.manual);
    completeOptional(result.moods, current.moods);
    completeOptional(result.later, current.later);
    return result;
}

std::vector<std::string> DressingRestore::installPhotos(const std::filesystem::path& folder) const {
    if (photos_.empty()) return {};
    const std::filesystem::path photosFolder = folder / std::string(model::photosFolderName);
    files::createFolders(photosFolder);
    const files::Attributes folderAttributes = files::attributes(photosFolder);
    if (!folderAttributes.isDirectory || folderAttributes.isSymlink) refuse(ArchiveIssue::conflict);

    // Everything already there is compared first, so that a conflict writes nothing at all.
    std::vector<std::string> missing;
    for (const std::string& name : photos_) {
        const std::filesystem::path target = files::childPath(photosFolder, name);
        const files::Attributes attributes = files::attributes(target);
        if (!attributes.exists) {
            missing.push_back(name);
            continue;
        }
        const auto data = zip_.data(std::string(photosEntryPrefix) + name);
        if (!attributes.isRegular || attributes.isSymlink || !data || attributes.size != data->size()) {
            refuse(ArchiveIssue::conflict);
        }
        const Bytes existing = files::readFile(target, data->size());
        if (!std::equal(existing.begin(), existing.end(), data->begin(), data->end())) refuse(ArchiveIssue::conflict);
    }

    std::vector<std::string> written;
    try {
        for (const std::string& name : missing) {
            platform::runtime::checkCancellation();
            const auto data = zip_.data(std::string(photosEntryPrefix) + name);
            if (!data) refuse(ArchiveIssue::photo);
            files::createExclusively(files::childPath(photosFolder, name), *data);
            written.push_back(name);
        }
    } catch (...) {
        removeInstalledPhotos(folder, written);
        throw;
    }
    return written;
}

void DressingRestore::removeInstalledPhotos(const std::filesystem::path& folder, const std::vector<std::string>& names) {
    const std::filesystem::path photosFolder = folder / std::string(model::photosFolderName);
    for (const std::string& name : names) {
        try {
            files::removeFile(files::childPath(photosFolder, name));
        } catch (const std::exception&) {
            // Best effort: the restore's own error is the one to report.
        }
    }
}

}  // namespace brindlery::archive
