// Arbitrary bytes as a backup, two ways: as the archive itself (the strict ZIP reader, then the
// whole import check), and, when the first byte is odd, as the entries of an archive that our own
// writer assembles, so that the checks behind the container (JSON, catalogue, records, images) see
// inputs the CRCs would otherwise keep out. Either the backup is refused with an ArchiveError or
// it is accepted and its summary and merge work; anything else aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_contents.hpp"
#include "archive/archive_issue.hpp"
#include "archive/dressing_restore.hpp"
#include "archive/stored_zip.hpp"
#include "model/library.hpp"

namespace {

using namespace brindlery;

std::span<const std::uint8_t> spanOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

void check(Bytes bytes) {
    try {
        const archive::DressingRestore restore{std::move(bytes)};
        if (restore.summary().empty() || restore.photos().size() + 4 != restore.zip().ranges().size()) std::abort();
        try {
            (void)restore.restoring(model::LibraryData{});
        } catch (const archive::ArchiveError& error) {
            if (error.code() != archive::ArchiveIssue::conflict) std::abort();
        }
    } catch (const archive::ArchiveError&) {
    }
}

// Parts separated by NUL: the library, the garments, the catalogue (empty: the one the garments
// make), then photos as "<name>\x01<data>".
Bytes assemble(std::string_view input) {
    std::vector<std::string_view> parts;
    std::size_t at = 0;
    while (parts.size() < 16) {
        const std::size_t end = input.find('\0', at);
        parts.push_back(input.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    parts.resize(std::max<std::size_t>(parts.size(), 3));
    std::string catalogue(parts[2]);
    if (catalogue.empty()) {
        try {
            const model::LibraryData library = model::decodeLibrary(parts[0]);
            catalogue = archive::ArchiveContents::csv(library.garments, false);
        } catch (const std::exception&) {
            catalogue = "x";
        }
    }
    archive::StoredZIP zip;
    zip.append("brindlery.json", spanOf(parts[0]));
    zip.append("garments.json", spanOf(parts[1]));
    zip.append("catalogue.csv", spanOf(catalogue));
    zip.append("Photos/", {});
    for (std::size_t i = 3; i < parts.size(); ++i) {
        const std::size_t split = parts[i].find('\x01');
        if (split == std::string_view::npos) continue;
        zip.append("Photos/" + std::string(parts[i].substr(0, split)), spanOf(parts[i].substr(split + 1)));
    }
    return zip.finish();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 0 && (data[0] & 1) != 0) {
        check(assemble(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)));
    } else {
        check(Bytes(data, data + size));
    }
    return 0;
}
