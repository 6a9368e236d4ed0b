#include "platform/text/graphemes.hpp"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include "platform/base/error.hpp"
#include "platform/text/icu_bridge.hpp"
#include "platform/text/text_issue.hpp"
#include "platform/text/utf8.hpp"

namespace brindlery::platform::text {

namespace {

// A BreakIterator is not thread-safe and costly to create: one per thread.
icu::BreakIterator& characterBreaks() {
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> it(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        detail::check(status);
        return it;
    }();
    return *iterator;
}

// Length of a "simple" character at i, or 0: ASCII, Latin-1 Supplement to Latin Extended-B, or
// general punctuation. None of them is a mark, joiner, prepended mark or regional indicator, so
// between two simple characters there is always a cluster boundary, except inside CR LF.
inline std::size_t simpleLength(std::string_view s, std::size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xC9 && i + 1 < s.size()) {
        const auto t = static_cast<unsigned char>(s[i + 1]);
        if ((t & 0xC0) != 0x80) return 0;
        const char32_t c = (static_cast<char32_t>(b & 0x1F) << 6) | (t & 0x3F);
        return c >= 0xA0 && c <= 0x24F ? 2 : 0;
    }
    if (b == 0xE2 && i + 2 < s.size()) {
        const auto t1 = static_cast<unsigned char>(s[i + 1]), t2 = static_cast<unsigned char>(s[i + 2]);
        if ((t1 != 0x80 && t1 != 0x81) || (t2 & 0xC0) != 0x80) return 0;
        const char32_t c = 0x2000 | (static_cast<char32_t>(t1 & 0x3F) << 6) | (t2 & 0x3F);
        return c >= 0x2010 && c <= 0x205E ? 3 : 0;
    }
    return 0;
}

inline bool isCRLF(std::string_view s, std::size_t i) { return s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n'; }

struct Scan {
    std::size_t clusters = 0;
    std::size_t end = 0;  // byte offset just after the clusters counted
};

// Walks the clusters of well-formed text, stopping after `limit` of them. Simple characters are
// counted here; only the stretches around other characters go through ICU, each starting and
// ending at a sure boundary (between two simple characters, or after CR or LF).
Scan scan(std::string_view s, std::size_t limit) {
    const std::size_t n = s.size();
    Scan result;
    std::size_t i = 0;
    while (i < n) {
        const bool crlf = isCRLF(s, i);
        const std::size_t length = crlf ? 2 : simpleLength(s, i);
        if (length > 0) {
            // CR and LF always end their cluster; another simple character can be extended by a
            // following mark or joiner.
            const bool alone = crlf || s[i] == '\r' || s[i] == '\n' || i + length >= n || simpleLength(s, i + length) > 0;
            if (alone) {
                if (result.clusters == limit) break;
                ++result.clusters;
                i += length;
                result.end = i;
                continue;
            }
        }
        std::size_t j = i;
        bool previousSimple = false;
        while (j < n) {
            const std::size_t simple = simpleLength(s, j);
            if (previousSimple && simple > 0 && !(s[j - 1] == '\r' && s[j] == '\n')) break;
            if (simple > 0) {
                j += simple;
            } else {
                decodeUTF8(s, j);
            }
            previousSimple = simple > 0;
        }
        UErrorCode status = U_ZERO_ERROR;
        UText text = UTEXT_INITIALIZER;
        utext_openUTF8(&text, s.data() + i, static_cast<int64_t>(j - i), &status);
        detail::check(status);
        icu::BreakIterator& breaks = characterBreaks();
        breaks.setText(&text, status);
        utext_close(&text);  // the iterator keeps its own shallow clone until the next setText
        detail::check(status);
        bool stopped = false;
        for (int32_t b = breaks.next(); b != icu::BreakIterator::DONE; b = breaks.next()) {
            if (result.clusters == limit) {
                stopped = true;
                break;
            }
            ++result.clusters;
            result.end = i + static_cast<std::size_t>(b);
        }
        if (stopped) break;
        i = j;
    }
    return result;
}

constexpr std::size_t unlimited = static_cast<std::size_t>(-1);

}  // namespace

std::size_t graphemeCount(std::string_view text) {
    if (!isValidUTF8(text)) return scan(scrubbedUTF8(text), unlimited).clusters;
    return scan(text, unlimited).clusters;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    if (!isValidUTF8(text)) {
        const std::string clean = scrubbedUTF8(text);
        return clean.substr(0, scan(clean, count).end);
    }
    return std::string(text.substr(0, scan(text, count).end));
}

}  // namespace brindlery::platform::text
