/*
 * Checks the text form of dates: fixed patterns, patterns derived from a skeleton, and the
 * yyyy-MM-dd day key, which is also parsed back. Expected texts are French, and dates are built as
 * Zurich wall-clock times unless a test names another zone. Besides literal expectations, several
 * tests compare two routes to the same result, such as the direct day-key writer against the
 * general formatter, or a key parsed and formatted again. The last test runs these calls from
 * several threads at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dates/calendar.hpp"
#include "platform/dates/format.hpp"

using namespace brindlery::platform::dates;

namespace {

const TimeZone& zurich() {
    // A function-local static is initialised once even when several threads arrive together, which
    // the threaded test at the end relies on.
    static const TimeZone zone = TimeZone::named("Europe/Zurich");
    return zone;
}

Date at(int year, int month, int day, int h = 0, int m = 0, int s = 0) {
    return makeDate({.year = year, .month = month, .day = day, .hour = h, .minute = m, .second = s}, zurich()).value();
}

}  // namespace

TEST(FormatPattern, EveryPatternTheSystemUses) {
    struct Case {
        const char* pattern;
        Date date;
        const char* text;
    };
    const Date monday = at(2025, 3, 3, 14, 5, 9);
    const Date sunday = at(2025, 1, 5, 8, 7, 6);
    const Date friday = at(2025, 2, 14, 21, 0, 0);
    // The three dates cover what padding and abbreviation can get wrong: one-digit days and hours
    // (5 January, 08:07:06), and months whose short form takes a full stop (janv., févr.) or stays
    // whole (mars).
    const Case cases[] = {
        {"yyyy-MM-dd", monday, "2025-03-03"},
        {"yyyy-MM-dd", sunday, "2025-01-05"},
        {"yyyy-MM-dd-HHmmss", sunday, "2025-01-05-080706"},
        {"EEEE", monday, "lundi"},
        {"EEE", sunday, "dim."},
        {"EEEE d", sunday, "dimanche 5"},
        {"EEEE d MMMM", monday, "lundi 3 mars"},
        {"EEEE d MMMM", sunday, "dimanche 5 janvier"},
        {"EEEE d MMM", friday, "vendredi 14 févr."},
        {"d", sunday, "5"},
        {"d MMM", sunday, "5 janv."},
        {"d MMM yyyy", friday, "14 févr. 2025"},
        {"d MMMM", friday, "14 février"},
        {"d MMMM yyyy", monday, "3 mars 2025"},
        {"d MMM à HH:mm", monday, "3 mars à 14:05"},
        {"d MMM à HH:mm", sunday, "5 janv. à 08:07"},
        // Quoted text is literal, a doubled quote is a quote.
        {"'le' d MMMM 'à' H'h'", sunday, "le 5 janvier à 8h"},
        {"d MMMM ''yy", sunday, "5 janvier '25"},
        {"", monday, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatPattern(c.date, c.pattern, zurich()), c.text) << c.pattern;
    }
    // The same moment in another zone.
    EXPECT_EQ(formatPattern(at(2025, 3, 7, 23, 59), "yyyy-MM-dd HH:mm", TimeZone::named("Asia/Tokyo")),
              "2025-03-08 07:59");
}

TEST(FormatPattern, NonAsciiLettersAreCopied) {
    const Date monday = at(2025, 3, 3, 14, 5, 9);
    EXPECT_EQ(formatPattern(monday, "d MMM à HH:mm", zurich()), "3 mars à 14:05");
    // The accented letters, dash and guillemets take several bytes each in UTF-8. They must pass
    // through unquoted and whole while d and EEEE between them are still replaced.
    EXPECT_EQ(formatPattern(monday, "é d ç ü — « EEEE » ’", zurich()), "é 3 ç ü — « lundi » ’");
}

TEST(FormatPattern, RefusedPatternsGiveEmptyTextAndOddDatesStillFormat) {
    EXPECT_EQ(formatPattern(at(2025, 3, 3), "jjjj", zurich()), "");  // a skeleton-only letter
    EXPECT_EQ(formatPattern(at(2025, 3, 3), "d MMM 'à", zurich()), "3 mars à");  // unclosed quote
    // Stray stored values: NaN reads as the reference moment, huge ones as the calendar's ends.
    EXPECT_EQ(formatPattern(Date{std::nan("")}, "yyyy-MM-dd", TimeZone::utc()), "2001-01-01");
    // 2e14 seconds is over 6 million years, already past the calendar's end, so both values must
    // be held to the same last day.
    EXPECT_EQ(formatPattern(Date{1e300}, "yyyy-MM-dd", zurich()), formatPattern(Date{2e14}, "yyyy-MM-dd", zurich()));
    EXPECT_FALSE(formatPattern(Date{-1e300}, "EEEE d MMMM yyyy", zurich()).empty());
}

// The direct day-key writer must give the formatter's text. A quoted hyphen makes the same
// pattern without taking the direct path.
TEST(FormatPattern, DirectDayKeyMatchesTheFormatter) {
    // Offsets range from -11 h (Pago Pago) to +14 h (Kiritimati), with Kathmandu at +5:45 for an
    // offset that is not a whole hour.
    const TimeZone zones[] = {zurich(), TimeZone::utc(), TimeZone::named("America/Sao_Paulo"),
                              TimeZone::named("Pacific/Kiritimati"), TimeZone::named("Pacific/Pago_Pago"),
                              TimeZone::named("Asia/Kathmandu")};
    std::vector<Date> dates;
    std::mt19937_64 random(7);
    // The span crosses the calendar change of 1582 and the end of year 9999, after which a year no
    // longer fits four digits.
    std::uniform_real_distribution<double> anywhere(-2.5e10, 2.6e11);  // about 1200 to 10300
    for (int i = 0; i < 3000; ++i) dates.push_back(Date{anywhere(random)});
    for (const auto& zone : zones) {
        for (const int year : {1582, 1600, 1601, 1970, 2000, 2024, 2025, 9999}) {
            for (const int month : {1, 3, 10, 12}) {
                const Date midnight = makeDate({.year = year, .month = month, .day = 1}, zone).value();
                // Lands just before, on and just after local midnight, where rounding instead of
                // flooring would give the wrong day. For 2025, 1e-7 s amounts to a single step of
                // the double.
                for (const double delta : {-1.0, -0.001, -1e-7, 0.0, 1e-7, 0.001}) dates.push_back(midnight.addingSeconds(delta));
            }
        }
    }
    // Midnights computed for one zone are tried in the others too: 3000 random dates plus 6 x 8 x
    // 4 x 6 = 1152 near midnight, each in six zones.
    for (const auto& zone : zones) {
        for (const Date date : dates) {
            ASSERT_EQ(formatPattern(date, "yyyy-MM-dd", zone), formatPattern(date, "yyyy'-'MM'-'dd", zone))
                << zone.identifier() << " " << date.seconds;
        }
    }
}

TEST(FormatSkeleton, FrenchSwissBestPatterns) {
    EXPECT_EQ(bestPattern("dMMMHHmm"), "d MMM, HH:mm");
    EXPECT_EQ(bestPattern("EEEEdMMMM"), "EEEE d MMMM");
    const Date monday = at(2025, 3, 3, 14, 5, 9);
    EXPECT_EQ(formatSkeleton(monday, "EEEEdMMMM", zurich()), "lundi 3 mars");
    // The letter j asks for the locale's preferred hour form. It is valid in a skeleton but
    // refused in a pattern, so it has to go through bestPattern first.
    EXPECT_EQ(formatSkeleton(monday, "dMMMjmm", zurich()), formatPattern(monday, bestPattern("dMMMjmm"), zurich()));
    EXPECT_EQ(formatSkeleton(monday, "yMMMd", zurich()), "3 mars 2025");
}

TEST(ParseDayKey, StrictYearMonthDay) {
    EXPECT_EQ(parseDayKey("2025-03-07", zurich()), at(2025, 3, 7));
    EXPECT_EQ(parseDayKey("2024-02-29", zurich()), at(2024, 2, 29));
    EXPECT_EQ(parseDayKey("2025-03-07", TimeZone::utc()), makeDate({.year = 2025, .month = 3, .day = 7}, TimeZone::utc()));
    // The first moment of a day whose midnight is skipped.
    const TimeZone saoPaulo = TimeZone::named("America/Sao_Paulo");
    EXPECT_EQ(parseDayKey("2018-11-04", saoPaulo), Date{562993200});
    // Each text breaks one rule: exact length, hyphens, ASCII digits only, or a day that exists.
    // 1582-10-10 is refused because 4 October 1582 is followed by 15 October.
    for (const char* text : {"", "2025-3-7", "2025-03-7", "2025/03/07", "2025-03-07 ", " 2025-03-07", "2025-02-29",
                             "2025-13-01", "2025-00-10", "2025-04-31", "2025-03-00", "0000-01-01", "+025-03-07",
                             "2025-0x-07", "२०२५-03-07", "2025-03-07T00", "1582-10-10"}) {
        EXPECT_FALSE(parseDayKey(text, zurich())) << text;
    }
    // Both sides of the 1582 gap, a day before the Unix epoch and the first and last four-digit
    // years must come back as the same key.
    for (const char* key : {"0001-01-01", "1582-10-04", "1582-10-15", "1969-12-31", "2025-01-05", "9999-12-31"}) {
        const auto date = parseDayKey(key, zurich());
        ASSERT_TRUE(date) << key;
        EXPECT_EQ(formatPattern(*date, "yyyy-MM-dd", zurich()), key);
    }
}

TEST(FormatPattern, SafeFromManyThreads) {
    std::vector<std::thread> threads;
    // One slot per thread, so counting needs no lock; the totals are read only after the joins.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &wrong] {
            const TimeZone zone = t % 2 ? zurich() : TimeZone::utc();
            for (int i = 0; i < 300; ++i) {
                // 300 steps of 24 h from noon on 3 March pass both clock changes. Local time moves
                // to 13:00 in summer and back, never near midnight, so each step is a new day in
                // both zones.
                const Date date = at(2025, 3, 3, 12).addingSeconds(86400.0 * i);
                const auto parsed = parseDayKey(formatPattern(date, "yyyy-MM-dd", zone), zone);
                // Parsing gives the start of the day, not noon, hence the comparison by day.
                if (!parsed || !isSameDay(*parsed, date, zone)) ++wrong[t];
                if (formatPattern(date, "EEEE d MMMM", zone).empty()) ++wrong[t];
                if (formatSkeleton(date, "EEEEdMMMM", zone).empty()) ++wrong[t];
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (const int count : wrong) EXPECT_EQ(count, 0);
}
