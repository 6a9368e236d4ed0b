/*
 * Names an export after a moment, down to the second, and pairs the archive's bytes with that name
 * plus the extension.
 */
#include "archive/dressing_zip.hpp"

#include "model/day_keys.hpp"

namespace brindlery::archive {

std::string DressingZIP::nameFor(platform::dates::Date moment) {
    return "Ulvar!-" + model::shortDate(moment, "yyyy-MM-dd-HHmmss");
}

std::string DressingZIP::fileName() const { return proposedName + std::string(extension); }

ui::Picked DressingZIP::document() const { return ui::Picked{fileName(), bytes}; }

}  // namespace brindlery::archive
