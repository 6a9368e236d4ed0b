#pragma once
// Failures of the file layer. A sentence that ends with " : " carries the system's description of
// the failure (strerror) as its detail.

#include <string>

namespace brindlery::platform::files {

enum class FileIssue {
    notFound,      // nothing at that path
    exists,        // a no-overwrite create met an existing name
    tooLarge,      // a capped read found more than the cap
    notRegular,    // a read met a folder, a device or a pipe
    readFailed,
    writeFailed,
    folderFailed,  // creating or listing a folder
    removeFailed,
    badName,       // an outside name that is not a bare file name
    badDataFolder, // the data folder from the command line or the environment is unusable
    corrupt,       // the file was read but its contents could not be understood
    unknownWrite,  // a write failed for a reason the layer cannot name (e.g. an encoder gave up)
};

std::string message(FileIssue issue);

}  // namespace brindlery::platform::files
