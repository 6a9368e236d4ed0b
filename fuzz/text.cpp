// Arbitrary bytes through every text function: nothing may crash, every result must be
// well-formed UTF-8, and the validator must agree with ICU's strict UTF-8 reading.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <unicode/ustring.h>

#include "platform/base/error.hpp"
#include "platform/text/regex.hpp"
#include "platform/text/text_issue.hpp"
#include "platform/text/text.hpp"

using namespace brindlery::platform::text;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // With no destination and capacity 0, ICU only measures the text, so a valid non-empty input
    // ends in a buffer-overflow status. That is expected here, and only the two bad-character
    // codes count as a refusal.
    u_strFromUTF8(nullptr, 0, &length, bytes.data(), static_cast<int32_t>(bytes.size()), &status);
    const bool icuValid = status != U_INVALID_CHAR_FOUND && status != U_ILLEGAL_CHAR_FOUND;
    if (isValidUTF8(bytes) != icuValid) std::abort();

    // The prefix length follows the input size and runs from 0 to 6, so the empty prefix is
    // covered too.
    const std::string outputs[] = {
        folded(bytes, frenchFrance), lowercased(bytes), uppercased(bytes), capitalized(bytes, frenchSwitzerland),
        trimmed(bytes), framedWords(bytes), graphemePrefix(bytes, size % 7), scrubbedUTF8(bytes),
    };
    for (const auto& out : outputs)
        if (!isValidUTF8(out)) std::abort();
    // A short text may give fewer than 3 graphemes, so only an excess is wrong.
    if (graphemeCount(graphemePrefix(bytes, 3)) > 3) std::abort();
    (void)localizedStandardContains(bytes, bytes.substr(size / 2));
    (void)containsControl(bytes);

    // Static, so the pattern is compiled once and not for each input.
    static const Regex words("(?<=\\s)\\w+\\b");
    try {
        (void)words.allMatches(bytes);
    } catch (const brindlery::Error<TextIssue>&) {
    }
    return 0;
}
