#include "platform/json/parse.hpp"

#include <fmt/format.h>

namespace brindlery::platform::json {

namespace {

// The parser itself does not recurse, but everything that later walks the tree does, so depth is
// checked on the raw bytes first. For well-formed text this counts exactly the nesting; for
// anything else the parser refuses the bytes anyway.
void checkDepth(std::string_view bytes) {
    std::size_t depth = 0;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char c = *p++;
        if (c == '"') {
            while (p < end && *p != '"') p += (*p == '\\' && end - p > 1) ? 2 : 1;
            if (p < end) ++p;
        } else if (c == '[' || c == '{') {
            if (++depth > maximumDepth) {
                throw JsonError(JsonIssue::tooDeep,
                                fmt::format("plus de {} niveaux à l’octet {}", maximumDepth, p - bytes.data()));
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
}

}  // namespace

Value parse(std::string_view bytes) {
    checkDepth(bytes);
    const char* first = bytes.empty() ? "" : bytes.data();
    try {
        return Value::parse(first, first + bytes.size(), nullptr, /*allow_exceptions=*/true,
                            /*ignore_comments=*/false);
    } catch (const Value::parse_error& e) {
        throw JsonError(JsonIssue::malformed, fmt::format("erreur à l’octet {}", e.byte));
    } catch (const Value::exception&) {
        // The parser reports a number beyond the range of a double this way.
        throw JsonError(JsonIssue::malformed, "nombre trop grand");
    }
}

}  // namespace brindlery::platform::json
