#pragma once
// What a backup holds: the library as JSON, its garments as JSON, a catalogue of the garments for
// a spreadsheet, and every photo the garments refer to.
//
// `build` writes the whole archive and then runs it through the import's complete check, so an
// export never hands out a backup that the import would refuse.

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "model/garment.hpp"
#include "model/library.hpp"
#include "platform/base/bytes.hpp"

namespace brindlery::archive::ArchiveContents {

// Where the file of a garment's `photo` lies, or nothing. The export passes the photo store's rule.
using Locate = std::function<std::optional<std::filesystem::path>(const model::Garment&)>;

// The archive of `library`. Throws ExportError (a photo that cannot be read, with the garment's
// name; the ZIP format's limits), the JSON writer's error, or the ArchiveError of the final import
// check, unchanged. Safe off the main thread: it only reads.
Bytes build(const model::LibraryData& library, const Locate& locate);

// The catalogue "catalogue.csv" of `garments`, in their order: a byte order mark, a header row and
// one row per garment, 28 quoted cells separated by ";", every row ending in CR LF. Cells that a
// spreadsheet would take for a formula get a leading apostrophe. `eldroOrigin` picks the older
// wording of the origin column, which the import also accepts.
std::string csv(std::span<const model::Garment> garments, bool eldroOrigin);

}  // namespace brindlery::archive::ArchiveContents
