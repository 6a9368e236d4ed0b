#pragma once
// Escaping for text placed in HTML content and attribute values.

#include <string>
#include <string_view>

namespace brindlery::shell {

// Escapes & < > " ' so the text is safe both as content and inside a quoted attribute.
inline void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            case '\0': break;  // never meaningful in a page
            default: out += c;
        }
    }
}

inline std::string escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    appendEscaped(out, text);
    return out;
}

}  // namespace brindlery::shell
