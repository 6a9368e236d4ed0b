/*
 * Decodes sample records from JSON through Reader and checks both the values and the errors. Small
 * functions each build one record from a Reader, and arrayOf, mapOf and enumeration combine them,
 * so that readBook covers lists, maps and nested objects in a single call. A failure at any depth
 * throws JsonError out of the whole read, with a code and the key path in its detail. The later
 * tests call decode on bare values to fix the rules for numbers, booleans and containers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/json.hpp"

namespace brindlery::platform::json {
namespace {

enum class Style { office, casual };

// The comparison is exact, so "Office" gives nullopt. The reader turns nullopt into an
// unknownValue error; this function does not throw.
std::optional<Style> styleFromRaw(std::string_view raw) {
    if (raw == "office") return Style::office;
    if (raw == "casual") return Style::casual;
    return std::nullopt;
}

struct Weather {
    double low{};
    std::int64_t rain{};
    friend bool operator==(const Weather&, const Weather&) = default;
};

// Braced initialisers run from left to right, so low is read first, and it is the one reported
// when both keys are bad.
Weather weatherFrom(const Reader& r) { return {r.required<double>("low"), r.required<std::int64_t>("rain")}; }

// outfitFrom fills this aggregate by position, so the order of the fields must match the order of
// its reads.
struct Outfit {
    std::string id;
    Style style{};
    bool worn{};
    std::vector<std::string> pieces;
    Weather weather;
    std::optional<std::string> note;
    std::optional<std::int64_t> warmth;
    friend bool operator==(const Outfit&, const Outfit&) = default;
};

// Reads in field order and stops at the first key that throws. The nested weather object goes to
// weatherFrom, which receives a Reader of its own; note and warmth may be missing.
Outfit outfitFrom(const Reader& r) {
    return {r.required<std::string>("id"),
            r.requiredEnum<Style>("style", styleFromRaw),
            r.required<bool>("worn"),
            r.required<std::vector<std::string>>("pieces"),
            r.required("weather", weatherFrom),
            r.optional<std::string>("note"),
            r.optional<std::int64_t>("warmth")};
}

// Has no equality operator, so the tests compare its fields one at a time.
struct Book {
    std::vector<Outfit> journal;
    std::map<std::string, Style> days;
    std::optional<std::vector<Style>> routine;
};

// arrayOf turns the reader of one outfit into a reader of a list, and mapOf does the same for the
// values of an object. The journal is read before days, whatever their order in the text.
Book bookFrom(const Reader& r) {
    return {r.required("journal", arrayOf(outfitFrom)),
            r.required("days", mapOf(enumeration<Style>(styleFromRaw))),
            r.optional("routine", arrayOf(enumeration<Style>(styleFromRaw)))};
}

Book readBook(std::string_view text) {
    // Held in a named local so that it outlives the Reader built on it. The returned Book owns its
    // strings and containers and does not depend on it.
    const Value value = parse(text);
    return bookFrom(Reader(value));
}

// Leaves out note and warmth and carries an unknown key with nested content, so a successful read
// also shows that both are tolerated. The failure cases reuse it as the valid element at index 0.
constexpr std::string_view goodOutfit =
    R"({"id":"A","style":"office","worn":true,"pieces":["x","y"],"weather":{"low":-2,"rain":40},"extra":[1,{"z":null}]})";

TEST(JsonReader, ReadsNestedRecordsArraysMapsAndIgnoresUnknownKeys) {
    const std::string text = std::string(R"({"journal":[)") + std::string(goodOutfit) +
                             R"(],"days":{"2024-05-01":"casual"},"routine":null,"future":"?"})";
    const Book book = readBook(text);
    ASSERT_EQ(book.journal.size(), 1u);
    // The JSON integer -2 is accepted for the double field low.
    EXPECT_EQ(book.journal[0], (Outfit{"A", Style::office, true, {"x", "y"}, {-2.0, 40}, std::nullopt, std::nullopt}));
    EXPECT_EQ(book.days, (std::map<std::string, Style>{{"2024-05-01", Style::casual}}));
    EXPECT_FALSE(book.routine.has_value());  // null reads as absent
}

TEST(JsonReader, OptionalKeysMissingOrNullAreAbsentButPresentOnesAreStrict) {
    const Value missing = parse(R"({})");
    const Value null = parse(R"({"note":null,"warmth":null})");
    const Value present = parse(R"({"note":"","warmth":3})");
    for (const Value* v : {&missing, &null}) {
        EXPECT_EQ(Reader(*v).optional<std::string>("note"), std::nullopt);
        EXPECT_EQ(Reader(*v).optional<std::int64_t>("warmth"), std::nullopt);
    }
    EXPECT_EQ(Reader(present).optional<std::string>("note"), "");  // empty text is a value, not absence
    EXPECT_EQ(Reader(present).optional<std::int64_t>("warmth"), 3);
    // A present value of the wrong type must throw; treating it as absent would hide bad data.
    const Value wrong = parse(R"({"note":7})");
    EXPECT_THROW(Reader(wrong).optional<std::string>("note"), JsonError);
}

// One broken outfit and the error it must cause.
struct Failure {
    // Also becomes the test's name suffix, so it must be unique and use only characters that
    // GoogleTest allows in names.
    const char* name;
    std::string_view outfit;  // a whole outfit object, put in a journal at index 1
    JsonIssue issue;
    // Compared as a prefix of the detail, so an entry may stop at the key or go on to the expected
    // type in parentheses.
    const char* path;
};

class JsonReaderFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(JsonReaderFailure, FailsTheWholeReadNamingTheKeyPath) {
    const Failure& f = GetParam();
    // The good outfit comes first, so the error path has to carry index 1 and not merely the first
    // position.
    const std::string text = std::string(R"({"days":{},"journal":[)") + std::string(goodOutfit) + "," +
                             std::string(f.outfit) + "]}";
    try {
        readBook(text);
        FAIL() << "read succeeded";
    } catch (const JsonError& e) {
        EXPECT_EQ(e.code(), f.issue) << e.what();
        EXPECT_EQ(e.detail().substr(0, std::string_view(f.path).size()), f.path) << e.detail();
        // rfind with position 0 tests for a prefix: the full message must begin with the general
        // text for the issue.
        EXPECT_EQ(std::string(e.what()).rfind(message(f.issue), 0), 0u);
    }
}

// Each outfit breaks one rule and is otherwise valid, so the reported path can only be the broken
// key. A null under a required key is nullValue, but a null inside a list of strings is wrongType.
// For rain, 2.5 is notInteger, while 9223372036854775808, one past the largest signed 64-bit
// value, is outOfRange. Neither 1 for a boolean nor true for an integer is converted.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReaderFailure,
    ::testing::Values(
        Failure{"missingRequired", R"({"style":"office","worn":true,"pieces":[],"weather":{"low":1,"rain":0}})",
                JsonIssue::missingKey, "journal[1].id"},
        Failure{"nullRequired", R"({"id":null,"style":"office","worn":true,"pieces":[],"weather":{"low":1,"rain":0}})",
                JsonIssue::nullValue, "journal[1].id"},
        Failure{"numberForText", R"({"id":1,"style":"office","worn":true,"pieces":[],"weather":{"low":1,"rain":0}})",
                JsonIssue::wrongType, "journal[1].id (texte attendu)"},
        Failure{"numberForBool", R"({"id":"B","style":"office","worn":1,"pieces":[],"weather":{"low":1,"rain":0}})",
                JsonIssue::wrongType, "journal[1].worn"},
        Failure{"boolForInt", R"({"id":"B","style":"office","worn":true,"pieces":[],"weather":{"low":1,"rain":true}})",
                JsonIssue::wrongType, "journal[1].weather.rain"},
        Failure{"textForDouble", R"({"id":"B","style":"office","worn":true,"pieces":[],"weather":{"low":"1","rain":0}})",
                JsonIssue::wrongType, "journal[1].weather.low"},
        Failure{"fractionForInt", R"({"id":"B","style":"office","worn":true,"pieces":[],"weather":{"low":1,"rain":2.5}})",
                JsonIssue::notInteger, "journal[1].weather.rain"},
        Failure{"hugeInt", R"({"id":"B","style":"office","worn":true,"pieces":[],"weather":{"low":1,"rain":9223372036854775808}})",
                JsonIssue::outOfRange, "journal[1].weather.rain"},
        Failure{"unknownRaw", R"({"id":"B","style":"weekend","worn":true,"pieces":[],"weather":{"low":1,"rain":0}})",
                JsonIssue::unknownValue, "journal[1].style"},
        Failure{"rawCaseDiffers", R"({"id":"B","style":"Office","worn":true,"pieces":[],"weather":{"low":1,"rain":0}})",
                JsonIssue::unknownValue, "journal[1].style"},
        Failure{"badArrayElement", R"({"id":"B","style":"office","worn":true,"pieces":["a",null],"weather":{"low":1,"rain":0}})",
                JsonIssue::wrongType, "journal[1].pieces[1]"},
        Failure{"objectForArray", R"({"id":"B","style":"office","worn":true,"pieces":{},"weather":{"low":1,"rain":0}})",
                JsonIssue::wrongType, "journal[1].pieces (liste attendue)"},
        Failure{"arrayForRecord", R"({"id":"B","style":"office","worn":true,"pieces":[],"weather":[]})",
                JsonIssue::wrongType, "journal[1].weather (objet attendu)"},
        Failure{"recordNotObject", R"("B")", JsonIssue::wrongType, "journal[1] (objet attendu)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonReader, MapValuesAndTopLevelNameTheirPath) {
    try {
        readBook(R"({"journal":[],"days":{"2024-05-01":"office","2024-05-02":"holiday"}})");
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.code(), JsonIssue::unknownValue);
        // Map keys join the path with a dot, as record keys do. The first day is valid, so the
        // path must name the second.
        EXPECT_EQ(e.detail(), "days.2024-05-02");
    }
    try {
        readBook("[]");
        FAIL();
    } catch (const JsonError& e) {
        // With no key to name, the path of the top-level value is the word "racine".
        EXPECT_EQ(e.detail(), "racine (objet attendu)");
    }
}

TEST(JsonReader, IntegersAcceptWholeNumbersInRangeOnly) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;  // nullopt: the read fails
    };
    // What counts is the value, not the spelling: 2.0 and 1e3 are whole and accepted, while 1e-1
    // is 0.1 and refused. The limits are tested on both sides, since 9223372036854775807 fits and
    // the next integer does not. Booleans and quoted digits are refused even where a conversion
    // would be possible.
    const Case cases[] = {
        {"0", 0},
        {"-7", -7},
        {"2.0", 2},
        {"1e3", 1000},
        {"-0.0", 0},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551616", std::nullopt},  // beyond 64 bits: parsed as a double
        {"9.3e18", std::nullopt},
        {"-9.3e18", std::nullopt},
        {"2.5", std::nullopt},
        {"1e-1", std::nullopt},
        {"true", std::nullopt},
        {"\"3\"", std::nullopt},
    };
    for (const Case& c : cases) {
        // Parsed outside the assertions, so the expected JsonError can only come from decode.
        const Value value = parse(c.text);
        if (c.expected) {
            EXPECT_EQ(decode<std::int64_t>(value), *c.expected) << c.text;
        } else {
            EXPECT_THROW(decode<std::int64_t>(value), JsonError) << c.text;
        }
    }
    // Narrower targets check their own range.
    EXPECT_EQ(decode<int>(parse("2147483647")), 2147483647);
    // Fits in 64 bits but is one more than a 32-bit int can hold.
    EXPECT_THROW(decode<int>(parse("2147483648")), JsonError);
    // Written with an exponent, 3e9 is parsed as a double, so the range check has to cover that
    // path too.
    EXPECT_THROW(decode<int>(parse("3e9")), JsonError);
    // A plain cast would wrap -1 to 4294967295.
    EXPECT_THROW(decode<std::uint32_t>(parse("-1")), JsonError);
    EXPECT_EQ(decode<std::uint64_t>(parse("18446744073709551615")), std::numeric_limits<std::uint64_t>::max());
}

TEST(JsonReader, DoublesAcceptAnyNumberAndNothingElse) {
    EXPECT_EQ(decode<double>(parse("3")), 3.0);
    EXPECT_EQ(decode<double>(parse("-9223372036854775808")), -9223372036854775808.0);
    // A double cannot hold 2^64 - 1 exactly; both sides round to 2^64, so they compare equal.
    EXPECT_EQ(decode<double>(parse("18446744073709551615")), 18446744073709551615.0);
    EXPECT_EQ(decode<double>(parse("7.5e-3")), 0.0075);
    EXPECT_EQ(decode<double>(parse("746236800.123456")), 746236800.123456);
    EXPECT_THROW(decode<double>(parse("false")), JsonError);
    // A null must not be read as 0.
    EXPECT_THROW(decode<double>(parse("null")), JsonError);
}

TEST(JsonReader, BooleansAreOnlyTrueAndFalse) {
    EXPECT_TRUE(decode<bool>(parse("true")));
    EXPECT_FALSE(decode<bool>(parse("false")));
    // Numbers have no truth value here, so 0 is refused and not read as false.
    EXPECT_THROW(decode<bool>(parse("0")), JsonError);
    EXPECT_THROW(decode<bool>(parse("\"true\"")), JsonError);
}

TEST(JsonReader, DecodesTypedContainersDirectly) {
    const Value value = parse(R"({"a":[1,2],"b":[]})");
    // The target type alone drives the decoding, down through the map and its lists, with no
    // record function. The empty list under b is kept as an entry.
    EXPECT_EQ((decode<std::map<std::string, std::vector<int>>>(value)),
              (std::map<std::string, std::vector<int>>{{"a", {1, 2}}, {"b", {}}}));
    // The same value fails once the elements must be booleans: the 1 under a is refused, although
    // the empty list under b would pass.
    EXPECT_THROW((decode<std::map<std::string, std::vector<bool>>>(value)), JsonError);
}

}  // namespace
}  // namespace brindlery::platform::json
