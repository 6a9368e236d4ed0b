#pragma once
// Unicode text services of the system: folding, case mapping, trimming, character classes and the
// engine's framed words. Every text is UTF-8; malformed bytes read as U+FFFD (see utf8.hpp).
// All functions are pure and safe on any thread.
//
// A locale is an ICU locale identifier ("fr_CH", "fr_FR"); the empty identifier is the root
// locale, that is locale-independent Unicode behaviour.

#include <string>
#include <string_view>
#include <vector>

#include "platform/text/graphemes.hpp"
#include "platform/text/utf8.hpp"

namespace brindlery::platform::text {

inline constexpr std::string_view frenchSwitzerland = "fr_CH";
inline constexpr std::string_view frenchFrance = "fr_FR";

// Case- and diacritic-insensitive folding: canonical decomposition, removal of the non-spacing
// marks, full Unicode case folding, recomposition. "Élégante" gives "elegante"; œ, æ and ø are
// letters of their own and stay; "ß" folds to "ss". The locale matters only for the Turkic
// dotted and dotless i.
std::string folded(std::string_view text, std::string_view locale = {});

// Case mapping under the locale; accents are kept.
std::string lowercased(std::string_view text, std::string_view locale = {});
std::string uppercased(std::string_view text, std::string_view locale = {});
// Each word (a run between white space or line ends) gets its first letter in title case and the
// rest in lower case; the separators stay as they are: "t shirt" gives "T Shirt", "demi-zip"
// gives "Demi-zip".
std::string capitalized(std::string_view text, std::string_view locale = {});

// Character classes, per Unicode scalar, from the Unicode general categories.
bool isLetter(char32_t c);           // L*, M* (a combining mark belongs to its letter)
bool isLetterOrDigit(char32_t c);    // L*, M*, N*
bool isWhitespace(char32_t c);       // Zs and tab
bool isWhitespaceOrNewline(char32_t c);  // Z*, U+0009..U+000D, U+0085
bool isControl(char32_t c);          // Cc, Cf

// Whether any scalar of the text is a control character (malformed bytes are not).
bool containsControl(std::string_view text);

// The text without white space and line ends at either end.
std::string trimmed(std::string_view text);

// The runs of scalars for which `keep` holds, in order; empty runs are dropped.
std::vector<std::string> splitWords(std::string_view text, bool (*keep)(char32_t));

// The case- and diacritic-insensitive substring test of a locale: whether the folded `text`
// contains the folded `part`. An empty `part` is contained nowhere.
bool localizedStandardContains(std::string_view text, std::string_view part,
                               std::string_view locale = {});

// The engine's word form of a text: folded under the locale, cut at every scalar that is neither
// a letter nor a digit, the words joined with single spaces and framed with one space at each
// end: "Chemise en lin (écrue)" gives " chemise en lin ecrue ". A text without words gives two
// spaces. Runs for every garment, so ASCII and Latin text take a fast path.
std::string framedWords(std::string_view text, std::string_view locale = frenchFrance);

}  // namespace brindlery::platform::text
