/*
 * Formats moments as text with ICU patterns or skeletons, and reads "yyyy-MM-dd" day keys back. A
 * skeleton is first resolved to a locale's pattern, then takes the same path as a plain pattern.
 * That path writes common day keys by direct arithmetic and otherwise uses a cached ICU formatter.
 * Formatters are cached per thread without a lock, while resolved patterns are shared by the
 * threads behind a mutex. Formatting failures give an empty string, and parsing failures give
 * nullopt.
 */
#include "platform/dates/format.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

#include "platform/dates/calendar.hpp"
#include "platform/dates/icu_access.hpp"

namespace brindlery::platform::dates {

namespace {

struct CachedFormatter {
    std::string pattern;
    std::string zone;
    std::string locale;
    std::unique_ptr<icu::SimpleDateFormat> formatter;  // null when ICU refused the pattern
};

// A handful of patterns and zones are in use at any time; a small per-thread ring is enough.
constexpr std::size_t formatterCacheSize = 24;

// Finds or builds the formatter for a pattern, zone and locale. The cache owns the result, which
// may be destroyed when a later call on this thread reuses its slot, so use it at once and do not
// store it.
const icu::SimpleDateFormat* formatterFor(std::string_view pattern, const TimeZone& zone, const icu::Locale& locale) {
    thread_local std::vector<CachedFormatter> cache;
    thread_local std::size_t nextSlot = 0;
    const std::string_view localeName = locale.getName();
    for (const auto& entry : cache) {
        if (entry.pattern == pattern && entry.zone == zone.identifier() && entry.locale == localeName) {
            return entry.formatter.get();
        }
    }
    // The entry is kept even if its formatter stays null, so a refused pattern is not compiled
    // again on each use.
    CachedFormatter entry{std::string(pattern), zone.identifier(), std::string(localeName), nullptr};
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = std::make_unique<icu::SimpleDateFormat>(detail::unicode(pattern), locale, status);
    if (U_SUCCESS(status)) {
        formatter->setTimeZone(TimeZoneAccess::icu(zone));
        entry.formatter = std::move(formatter);
    }
    // Taken before the entry is moved; moving the unique_ptr does not move the formatter itself.
    const icu::SimpleDateFormat* result = entry.formatter.get();
    if (cache.size() < formatterCacheSize) {
        cache.push_back(std::move(entry));
    } else {
        // Once full, the cache replaces its oldest entry, whether or not it was used recently.
        cache[nextSlot] = std::move(entry);
        nextSlot = (nextSlot + 1) % formatterCacheSize;
    }
    return result;
}

// Days from 1970-01-01 to a proleptic Gregorian civil date and back (H. Hinnant's algorithms).
struct Civil {
    int64_t year;
    unsigned month;
    unsigned day;
};

// Counts years from 1 March so that the leap day falls at the end, within 400-year eras of 146,097
// days. For z = 0 the shifted value 719468 gives era 4, day 135080 of the era, year 369 and day
// 306 of that year. That makes mp 10, hence 1 January, and the year becomes 369 + 1600 + 1 = 1970.
Civil civilFromDays(int64_t z) {
    z += 719468;
    // Integer division truncates toward zero; the adjustment makes it round down for negative
    // values, so doe stays within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // January and February belong to the March-based year that began before them, hence the added
    // 1.
    return Civil{static_cast<int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// "yyyy-MM-dd" written directly, for the day keys made on every lookup. It covers the years where
// ICU's calendar is the plain Gregorian one and writes four digits (1601 to 9999), and falls back
// to the formatter elsewhere, so the text is always the formatter's. ICU finds the local day the
// same way: floor((UTC milliseconds + zone offset) / one day).
std::optional<std::string> fastDayKey(Date date, const TimeZone& zone) {
    if (!std::isfinite(date.seconds)) return std::nullopt;
    const double ms = detail::icuMillis(date);
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // The false argument says that ms is UTC, not local wall time.
    TimeZoneAccess::icu(zone).getOffset(ms, false, raw, dst, status);
    if (U_FAILURE(status)) return std::nullopt;
    // At 23:30 UTC on 1970-01-01 with an offset of one hour, 84,600,000 + 3,600,000 ms is 1.02
    // days, so the key is that of 2 January.
    const double days = std::floor((ms + static_cast<double>(raw + dst)) / 86400000.0);
    // Checking the double first also keeps the integer cast in range.
    if (days < -135140.0 || days > 2932896.0) return std::nullopt;  // 1600-01-01 .. 9999-12-31
    const Civil civil = civilFromDays(static_cast<int64_t>(days));
    // The day bound still admits the year 1600, which is dropped here.
    if (civil.year < 1601 || civil.year > 9999) return std::nullopt;
    std::array<char, 10> text{};
    // Writes digits from right to left with leading zeros: value 3 with width 2 gives "03".
    auto put = [&](std::size_t at, unsigned value, int width) {
        for (int i = width - 1; i >= 0; --i) {
            text[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
    };
    put(0, static_cast<unsigned>(civil.year), 4);
    text[4] = '-';
    put(5, civil.month, 2);
    text[7] = '-';
    put(8, civil.day, 2);
    return std::string(text.data(), text.size());
}

// One mutex guards both maps and the generators in them, whose getBestPattern is not a const
// operation.
struct SkeletonCache {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<icu::DateTimePatternGenerator>> generators;  // by locale
    std::map<std::pair<std::string, std::string>, std::string> patterns;  // (locale, skeleton)
};

SkeletonCache& skeletons() {
    static SkeletonCache cache;
    return cache;
}

}  // namespace

const icu::Locale& frenchSwiss() {
    static const icu::Locale locale("fr_CH");
    return locale;
}

std::string formatPattern(Date date, std::string_view pattern, const TimeZone& zone, const icu::Locale& locale) {
    // The shortcut is tied to this locale because others may write different digits or use another
    // calendar.
    if (pattern == "yyyy-MM-dd" && std::string_view(locale.getName()) == "fr_CH") {
        // A nullopt here is not a failure; the formatter below takes over.
        if (auto text = fastDayKey(date, zone)) return std::move(*text);
    }
    const icu::SimpleDateFormat* formatter = formatterFor(pattern, zone, locale);
    if (formatter == nullptr) return {};
    icu::UnicodeString out;
    icu::FieldPosition position;
    UErrorCode status = U_ZERO_ERROR;
    formatter->format(detail::icuMillis(date), out, position, status);
    if (U_FAILURE(status)) return {};
    return detail::utf8(out);
}

// Resolves a skeleton to a pattern, remembering successes. The lock is held throughout, so threads
// take turns even on a cache hit, and the result is returned as a copy.
std::string bestPattern(std::string_view skeleton, const icu::Locale& locale) {
    SkeletonCache& cache = skeletons();
    std::lock_guard lock(cache.mutex);
    auto key = std::make_pair(std::string(locale.getName()), std::string(skeleton));
    if (auto found = cache.patterns.find(key); found != cache.patterns.end()) return found->second;
    // Inserts a null generator for a new locale. If creation fails it stays null, so the next call
    // tries again.
    auto& generator = cache.generators[key.first];
    if (!generator) {
        UErrorCode status = U_ZERO_ERROR;
        generator.reset(icu::DateTimePatternGenerator::createInstance(locale, status));
        if (U_FAILURE(status)) {
            generator.reset();
            return {};
        }
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString best = generator->getBestPattern(detail::unicode(skeleton), status);
    if (U_FAILURE(status)) return {};
    std::string pattern = detail::utf8(best);
    // The key is moved last, since the lookups above still need it.
    cache.patterns.emplace(std::move(key), pattern);
    return pattern;
}

std::string formatSkeleton(Date date, std::string_view skeleton, const TimeZone& zone, const icu::Locale& locale) {
    const std::string pattern = bestPattern(skeleton, locale);
    // An empty pattern means that resolution failed, so nothing is formatted.
    if (pattern.empty()) return {};
    return formatPattern(date, pattern, zone, locale);
}

// Checks the shape, then the digits, then the ranges, and finally asks the calendar whether the
// day exists. The result is the first moment of that local day.
std::optional<Date> parseDayKey(std::string_view text, const TimeZone& zone) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto number = [&](std::size_t from, std::size_t count) -> std::optional<int> {
        int value = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            // "2025" builds up as 2, 20, 202, 2025; signs and spaces are refused because they are
            // not digits.
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = number(0, 4);
    const auto month = number(5, 2);
    const auto day = number(8, 2);
    // Day 31 passes for all months here; the round trip below catches the short ones.
    if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
        return std::nullopt;
    }
    const auto start = makeDate(DateComponents{.year = *year, .month = *month, .day = *day}, zone);
    if (!start) return std::nullopt;
    // A day that does not exist (30 February, the days dropped in 1582) rolls over; refuse it.
    const DateComponents found = components(*start, zone);
    if (found.year != *year || found.month != *month || found.day != *day) return std::nullopt;
    return start;
}

}  // namespace brindlery::platform::dates
