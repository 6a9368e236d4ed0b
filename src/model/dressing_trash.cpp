// Moving a piece to the trash and back, with the undo offer.

#include <algorithm>

#include "model/dressing.hpp"

namespace brindlery::model {

namespace {

bool hasGarment(const LibraryData& library, const std::string& id) {
    return std::any_of(library.garments.begin(), library.garments.end(), [&](const Garment& g) { return g.id == id; });
}

}  // namespace

bool Dressing::moveToTrash(const Garment& piece) {
    if (!hasGarment(data_, piece.id)) return false;
    const bool written = commit([&](LibraryData& library) { model::moveToTrash(library, piece.id, Date::now()); });
    if (!written) return false;
    const auto& trash = data_.trash;
    if (!trash || trash->empty() || trash->front().piece.id != piece.id) return false;
    setUndoRemoval(trash->front());
    return true;
}

bool Dressing::restore(const DiscardedGarment& removal) {
    if (!data_.trash || data_.trash->empty()) return false;
    const auto& trash = *data_.trash;
    const auto entry = std::find_if(trash.begin(), trash.end(),
                                    [&](const DiscardedGarment& d) { return d.piece.id == removal.piece.id; });
    if (entry == trash.end()) return false;
    // An undo offer left from an older removal of the same piece does nothing.
    if (entry->deletedAt != removal.deletedAt) return false;
    const std::string id = removal.piece.id;
    change([&](LibraryData& library) { restorePiece(library, id); });
    if (!hasGarment(data_, id)) return false;
    if (undoRemoval_ && undoRemoval_->piece.id == id) setUndoRemoval(std::nullopt);
    return true;
}

}  // namespace brindlery::model
