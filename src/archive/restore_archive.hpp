#pragma once
// Installing a checked backup into the wardrobe store: its photos into "Photos", then its library,
// merged with the settings the empty store already has, written and published.
//
// Unlike the store's other operations this one throws: the import control shows its own messages.

#include "archive/dressing_restore.hpp"
#include "model/dressing.hpp"
#include "platform/runtime/runtime.hpp"

namespace brindlery::archive {

// Runs on the main queue; the photo copy runs in a detached background job. Throws
// ArchiveError(occupied) when the store is read-only, its library is not empty for a restore, the
// calling task was cancelled during the copy, or the library file is not the empty library shown;
// any other failure (a merge conflict, a photo write, the file write) is thrown as it is. After any
// failure the library file and the published library are as they were, and the photos this restore
// wrote are removed again.
platform::runtime::Task<void> restoreArchive(platform::runtime::Runtime& runtime, model::Dressing& store,
                                             DressingRestore backup);

}  // namespace brindlery::archive
