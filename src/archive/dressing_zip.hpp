#pragma once
// The document the export hands to the file exporter: the archive's bytes and the name proposed
// for the saved file.

#include <string>
#include <string_view>

#include "platform/base/bytes.hpp"
#include "platform/dates/date.hpp"
#include "ui/node.hpp"

namespace brindlery::archive {

struct DressingZIP {
    // The only content type the document is read and written as.
    static constexpr std::string_view contentType = "application/zip";
    // The extension that goes with it; the download saves under the proposed name plus this.
    static constexpr std::string_view extension = ".zip";
    // What the file importer is told to accept.
    static constexpr std::string_view importType = "public.zip-archive";

    Bytes bytes;
    std::string proposedName;  // without extension

    // "Ulvar!-yyyy-MM-dd-HHmmss" for `moment` in the device's time zone.
    static std::string nameFor(platform::dates::Date moment);

    // The file name the exporter saves: the proposed name with the ZIP extension.
    std::string fileName() const;
    // The document as the file exporter takes it.
    ui::Picked document() const;

    bool operator==(const DressingZIP&) const = default;
};

}  // namespace brindlery::archive
