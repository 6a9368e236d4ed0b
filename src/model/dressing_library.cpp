/*
 * Keeps garments and trash as two lists that should never share an identifier, and moves pieces
 * between them. Each move looks up the piece, refuses if the other list already holds its
 * identifier, and only then edits, so a refused call leaves the library as it was. The optional
 * trash is created by the first removal and dropped again when the last piece leaves.
 */
#include "model/dressing_library.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace brindlery::model {

std::unordered_set<std::string> discardedIDs(const LibraryData& library) {
    std::unordered_set<std::string> ids;
    if (library.trash) {
        ids.reserve(library.trash->size());
        for (const auto& entry : *library.trash) ids.insert(entry.piece.id);
    }
    return ids;
}

std::unordered_set<std::string> inventoryIDs(const LibraryData& library) {
    std::unordered_set<std::string> ids = discardedIDs(library);
    ids.reserve(ids.size() + library.garments.size());
    for (const auto& garment : library.garments) ids.insert(garment.id);
    return ids;
}

bool passesIdentifierCheck(const LibraryData& library) {
    // Runs on every change of large libraries: stop at the first repeat, without building two sets.
    const std::size_t trashed = library.trash ? library.trash->size() : 0;
    // The views point into the library's own strings, which stay put because the library is const
    // here.
    std::unordered_set<std::string_view> seen;
    seen.reserve(library.garments.size() + trashed);
    for (const auto& garment : library.garments) {
        if (!seen.insert(garment.id).second) return false;
    }
    if (library.trash) {
        for (const auto& entry : *library.trash) {
            if (!seen.insert(entry.piece.id).second) return false;
        }
    }
    return true;
}

bool hasFullRoutine(const LibraryData& library) { return library.routine.size() == 7; }

void moveToTrash(LibraryData& library, std::string_view id, Date date) {
    auto& garments = library.garments;
    const auto found = std::find_if(garments.begin(), garments.end(), [&](const Garment& g) { return g.id == id; });
    if (found == garments.end()) return;
    if (library.trash && std::any_of(library.trash->begin(), library.trash->end(),
                                     [&](const DiscardedGarment& d) { return d.piece.id == id; })) {
        return;
    }
    DiscardedGarment entry;
    // The position has to be taken before the erase, which shifts the later garments and
    // invalidates the iterator.
    entry.previousIndex = static_cast<std::int64_t>(found - garments.begin());
    entry.deletedAt = date;
    entry.piece = std::move(*found);
    garments.erase(found);
    if (!library.trash) library.trash.emplace();
    // Newest first: Dressing::moveToTrash reads the front entry to build its undo offer.
    library.trash->insert(library.trash->begin(), std::move(entry));
}

void restorePiece(LibraryData& library, std::string_view id) {
    if (!library.trash || library.trash->empty()) return;
    auto& trash = *library.trash;
    const auto entry = std::find_if(trash.begin(), trash.end(), [&](const DiscardedGarment& d) { return d.piece.id == id; });
    if (entry == trash.end()) return;
    auto& garments = library.garments;
    if (std::any_of(garments.begin(), garments.end(), [&](const Garment& g) { return g.id == id; })) return;
    // A stored position may be anything a file held; keep it inside the list.
    const auto count = static_cast<std::int64_t>(garments.size());
    // With three garments, a stored 9 becomes 3 and appends, while a stored -2 becomes 0 and goes
    // to the front.
    const std::int64_t index = std::clamp<std::int64_t>(entry->previousIndex, 0, count);
    garments.insert(garments.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry->piece));
    // The piece has already been moved into the garments; erasing earlier would have invalidated
    // entry.
    trash.erase(entry);
    if (trash.empty()) library.trash.reset();
}

}  // namespace brindlery::model
