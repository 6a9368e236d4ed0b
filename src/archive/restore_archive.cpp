#include "archive/restore_archive.hpp"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace brindlery::archive {

namespace runtime = platform::runtime;

runtime::Task<void> restoreArchive(runtime::Runtime& rt, model::Dressing& store, DressingRestore backup) {
    if (store.protectedRead()) throw ArchiveError(ArchiveIssue::occupied);
    // Refuses a library that is not empty before a single photo is copied.
    (void)backup.restoring(store.data());

    auto shared = std::make_shared<const DressingRestore>(std::move(backup));
    const std::filesystem::path folder = store.folder();
    // Detached: cancelling the caller does not stop the copy; the check below ends the restore.
    // The job and its task are named locals: g++ 12 destroys temporaries inside a co_await
    // expression twice.
    auto copy = [shared, folder] { return shared->installPhotos(folder); };
    runtime::Task<std::vector<std::string>> copying = rt.background(runtime::Priority::userInitiated, copy);
    std::vector<std::string> written = co_await std::move(copying);

    try {
        if (store.protectedRead() || runtime::isCancelled()) throw ArchiveError(ArchiveIssue::occupied);
        // The library may have changed during the copy: merge against the one published now.
        const bool installed =
            store.restoreArchive([&shared](const model::LibraryData& current) { return shared->restoring(current); });
        if (!installed) throw ArchiveError(ArchiveIssue::occupied);
    } catch (...) {
        DressingRestore::removeInstalledPhotos(folder, written);
        throw;
    }
}

}  // namespace brindlery::archive
