#pragma once
// UTF-8 as every text of the system is held (std::string / std::string_view).
//
// Policy for malformed bytes: `isValidUTF8` and `requireUTF8` tell or refuse; every other function
// of this layer that takes text reads each malformed sequence as U+FFFD (one per maximal ill-formed
// subpart, as Unicode recommends and ICU does), so its result is always well-formed UTF-8 and no
// input can make it fail. Overlong forms, surrogates (U+D800..U+DFFF) and values beyond U+10FFFF
// are malformed.

#include <cstddef>
#include <string>
#include <string_view>

namespace brindlery::platform::text {

inline constexpr char32_t replacementCharacter = U'\uFFFD';

bool isValidUTF8(std::string_view bytes);

// The bytes as text; throws Error<TextIssue>(invalidUTF8) with the offset of the first bad byte.
std::string requireUTF8(std::string_view bytes);

// The bytes with every malformed sequence replaced by U+FFFD; valid text comes back unchanged.
std::string scrubbedUTF8(std::string_view bytes);

// Decodes the scalar at `offset` and moves `offset` past it (past the maximal ill-formed subpart,
// returning U+FFFD, for malformed bytes). `offset` must be below text.size().
char32_t decodeUTF8(std::string_view text, std::size_t& offset);

// Appends a scalar; surrogates and values beyond U+10FFFF are written as U+FFFD.
void appendUTF8(std::string& out, char32_t scalar);

std::u32string toScalars(std::string_view text);
std::string fromScalars(std::u32string_view scalars);

}  // namespace brindlery::platform::text
