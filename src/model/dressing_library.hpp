#pragma once
// The library-wide rules the store enforces, and the two trash edits, as plain functions on a
// library value.

#include <string>
#include <string_view>
#include <unordered_set>

#include "model/library.hpp"

namespace brindlery::model {

// The identifiers of the trashed pieces.
std::unordered_set<std::string> discardedIDs(const LibraryData& library);
// The identifiers of every garment and every trashed piece.
std::unordered_set<std::string> inventoryIDs(const LibraryData& library);
// Every identifier is used once across the garments and the trash together.
bool passesIdentifierCheck(const LibraryData& library);
// A week of routine: exactly seven entries.
bool hasFullRoutine(const LibraryData& library);

// Moves the first garment with `id` to the front of the trash, remembering its position and `date`.
// Does nothing when there is no such garment or the identifier is already in the trash.
void moveToTrash(LibraryData& library, std::string_view id, Date date);
// Puts the first trashed piece with `id` back at its former position (clamped to the list), and
// drops the trash when it becomes empty. Does nothing when no trashed piece has `id` or a garment
// already does.
void restorePiece(LibraryData& library, std::string_view id);

}  // namespace brindlery::model
