/*
 * Renders a chain of Path links as text and throws the JSON errors that carry it.
 */
#include "platform/json/value.hpp"

#include <fmt/format.h>

#include "platform/json/json_issue.hpp"

namespace brindlery::platform::json {

void Path::append(std::string& out) const {
    // Parents go first, so the text runs from the root down. A dot goes only before a key that
    // follows something: "garments", "[3]", ".category".
    if (parent_) parent_->append(out);
    switch (kind_) {
        case Kind::root: break;
        case Kind::key:
            if (!out.empty()) out += '.';
            out += key_;
            break;
        case Kind::index: fmt::format_to(std::back_inserter(out), "[{}]", index_); break;
    }
}

std::string Path::text() const {
    std::string out;
    append(out);
    if (out.empty()) return "racine";
    return out;
}

// Gives details such as "garments[3] (objet attendu)".
void fail(JsonIssue issue, const Path& path, std::string_view note) {
    std::string detail = path.text();
    if (!note.empty()) fmt::format_to(std::back_inserter(detail), " ({})", note);
    throw JsonError(issue, std::move(detail));
}

}  // namespace brindlery::platform::json
