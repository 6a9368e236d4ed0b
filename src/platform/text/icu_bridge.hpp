#pragma once
// Conversions between our UTF-8 strings and ICU's types, shared by the text layer's sources.

#include <string>
#include <string_view>

#include <unicode/locid.h>
#include <unicode/unistr.h>
#include <unicode/utypes.h>

namespace brindlery::platform::text::detail {

inline icu::UnicodeString toUnicode(std::string_view text) {
    // fromUTF8 reads every malformed sequence as U+FFFD.
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

inline std::string toUTF8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

inline icu::Locale localeOf(std::string_view id) {
    if (id.empty()) return icu::Locale::getRoot();
    return icu::Locale(std::string(id).c_str());
}

// Throws Error<TextIssue>(unicodeDataUnavailable) when ICU reports a failure.
void check(UErrorCode status);

}  // namespace brindlery::platform::text::detail
