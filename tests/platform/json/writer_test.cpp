/*
 * Holds the JSON writer to exact text: each value is written and compared with a literal, or the
 * JsonError it raises is inspected. Several tests also feed the text back through parse, so what
 * is written must be readable and give the same value again. The later tests cover refusals, which
 * are values with no JSON form and trees nested past maximumDepth, and check the error code and,
 * for the values, the place it names.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/json/json.hpp"

namespace brindlery::platform::json {
namespace {

// Slashes are escaped unless an option says otherwise: a default write turns a/b into a\/b.
const WriteOptions plainSlashes{.escapeSlashes = false};
const WriteOptions pretty{.pretty = true, .escapeSlashes = false};

TEST(JsonWriter, SortsKeysByCodePointAtEveryDepth) {
    Value v = Value::object();
    v["b"] = 1;
    // Keys follow their code points, not a dictionary: Z is 5A, e is 65, z is 7A, and é lies
    // beyond ASCII, so it comes last. In the outer object a precedes ab because a prefix sorts
    // first.
    v["a"] = Value::array({Value{{"z", 1}, {"é", 2}, {"Z", 3}, {"e", 4}}});
    v["ab"] = Value::object();
    v["A"] = true;
    EXPECT_EQ(write(v), R"({"A":true,"a":[{"Z":3,"e":4,"z":1,"é":2}],"ab":{},"b":1})");
    EXPECT_EQ(write(v), write(parse(write(v))));  // same bytes every time
}

TEST(JsonWriter, PrettyLayout) {
    const Value v = parse(R"({"b":[1,{"c":"d"}],"a":{},"e":[],"f":"x/y"})");
    EXPECT_EQ(write(v, pretty),
              "{\n"
              "  \"a\" : {},\n"
              "  \"b\" : [\n"
              "    1,\n"
              "    {\n"
              "      \"c\" : \"d\"\n"
              "    }\n"
              "  ],\n"
              "  \"e\" : [],\n"
              "  \"f\" : \"x/y\"\n"
              "}");
    // Empty containers stay on one line, with no break between the brackets.
    EXPECT_EQ(write(Value::array(), pretty), "[]");
    EXPECT_EQ(write(Value("s"), pretty), "\"s\"");
    EXPECT_EQ(parse(write(v, pretty)), v);
}

TEST(JsonWriter, EscapesOnlyWhatJsonRequiresAndSlashesOnRequest) {
    const Value v = "a/b \"q\" \\ é ü 😀 \u2028 \x7f \b\f\n\r\t \x01\x1f";
    EXPECT_EQ(write(v), "\"a\\/b \\\"q\\\" \\\\ é ü 😀 \u2028 \x7f \\b\\f\\n\\r\\t \\u0001\\u001f\"");
    EXPECT_EQ(write(v, plainSlashes), "\"a/b \\\"q\\\" \\\\ é ü 😀 \u2028 \x7f \\b\\f\\n\\r\\t \\u0001\\u001f\"");
    // The length 3 is needed, since a string built from the bare literal would end at the NUL.
    EXPECT_EQ(write(Value(std::string("a\0b", 3))), "\"a\\u0000b\"");
    EXPECT_EQ(parse(write(v)), v);
    Value keyed = Value::object();
    keyed["x/y"] = "/";
    EXPECT_EQ(write(keyed), R"({"x\/y":"\/"})");
}

TEST(JsonWriter, NumbersInTheirShortestRoundTripForm) {
    struct Case {
        double value;
        const char* text;
    };
    // Plain digits last up to 1e15 and the exponent takes over at 1e16. Negative zero loses its
    // sign, yet the comparison after parsing still holds because -0.0 == 0.0.
    const Case cases[] = {
        {1.0, "1"},
        {-2.0, "-2"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-12.5, "-12.5"},
        {746236800.25, "746236800.25"},
        {100000.0, "100000"},
        {1e15, "1000000000000000"},
        {1e16, "1e+16"},
        {1e21, "1e+21"},
        {1e-4, "0.0001"},
        {1e-7, "1e-07"},
        {5e-324, "5e-324"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const Case& c : cases) {
        const std::string text = write(Value(c.value));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(decode<double>(parse(text)), c.value) << text;
    }
    EXPECT_EQ(write(Value(std::numeric_limits<std::int64_t>::min())), "-9223372036854775808");
    // This value needs 64 significant bits and a double has 53, so the right digits show that
    // integers are not written by way of a double.
    EXPECT_EQ(write(Value(std::numeric_limits<std::uint64_t>::max())), "18446744073709551615");
    EXPECT_EQ(write(Value(nullptr)), "null");
}

TEST(JsonWriter, RefusesWhatCannotBeWrittenNamingWhere) {
    struct Case {
        Value value;
        JsonIssue issue;
        const char* detail;
    };
    // The detail is a path: names joined by dots, [1] for an array index, racine for the top
    // value. The bad texts are a two-byte sequence cut short, an encoded surrogate, and a byte
    // that UTF-8 never uses.
    const Case cases[] = {
        {Value{{"days", {{"x", std::nan("")}}}}, JsonIssue::notFinite, "days.x"},
        {Value::array({1, std::numeric_limits<double>::infinity()}), JsonIssue::notFinite, "[1]"},
        {Value{{"k", -std::numeric_limits<double>::infinity()}}, JsonIssue::notFinite, "k"},
        {Value{{"t", "caf\xC3"}}, JsonIssue::invalidText, "t"},
        {Value{{"t", "\xED\xA0\x80"}}, JsonIssue::invalidText, "t"},
        {Value{{"\xFF", 1}}, JsonIssue::invalidText, "\xFF"},
        {Value::binary({1, 2}), JsonIssue::wrongType, "racine"},
    };
    for (const Case& c : cases) {
        try {
            write(c.value);
            ADD_FAILURE() << "written";
        } catch (const JsonError& e) {
            EXPECT_EQ(e.code(), c.issue);
            // Only the start is compared, so the detail may go on after the path.
            EXPECT_EQ(e.detail().substr(0, std::string_view(c.detail).size()), c.detail);
        }
    }
}

TEST(JsonWriter, RefusesTreesDeeperThanTheReaderAccepts) {
    Value deep = Value::array();
    // The empty array is already one level, hence the start at 1. With a limit of 3 the loop would
    // wrap twice and stop exactly on the limit; the extra wrap below goes one past it.
    for (std::size_t i = 1; i < maximumDepth; ++i) deep = Value::array({std::move(deep)});
    EXPECT_NO_THROW(write(deep));
    deep = Value::array({std::move(deep)});
    try {
        write(deep);
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_EQ(e.code(), JsonIssue::tooDeep);
    }
}

}  // namespace
}  // namespace brindlery::platform::json
