/*
 * Pins down which texts parse accepts and how it reports the others. Refusals arrive as JsonError,
 * whose code separates malformed text from nesting beyond maximumDepth and whose message gives a
 * position. Accepted texts are checked through the returned Value.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/json/json.hpp"

namespace brindlery::platform::json {
namespace {

JsonIssue parseIssue(std::string_view text) {
    try {
        parse(text);
    } catch (const JsonError& e) {
        return e.code();
    }
    // Reached when parse accepts the text. The malformed returned below may equal what the caller
    // expects, so this recorded failure is what fails the test.
    ADD_FAILURE() << "parsed: " << text;
    return JsonIssue::malformed;
}

TEST(JsonParse, RefusesWhatIsNotExactlyOneJsonValue) {
    // The last entry gives its length, 4, because a view built from the bare literal would stop at
    // the NUL, after "[0".
    const std::string_view bad[] = {
        "",
        "   ",
        "{",
        R"({"a":1,})",
        R"({"a":1} x)",
        R"({"a":1}{})",
        "[1,]",
        "{'a':1}",
        "// note\n{}",
        "NaN",
        "01",
        "1e400",                      // beyond a double
        "\"tab\tinside\"",            // raw control character in a string
        "\"\\ud800\"",                // lone surrogate escape
        "\"\xC3\"",                   // truncated sequence
        "\"\xC0\xAF\"",               // overlong "/"
        "\"\xED\xA0\x80\"",           // surrogate encoded in UTF-8
        "\"\xF4\x90\x80\x80\"",       // beyond U+10FFFF
        std::string_view("[0\0]", 4),
    };
    for (std::string_view text : bad) EXPECT_EQ(parseIssue(text), JsonIssue::malformed) << text;
}

TEST(JsonParse, KeepsTypesApartAndAcceptsUtf8) {
    // The text opens with a UTF-8 byte order mark, which must be skipped. The value of u is 2^64 -
    // 1, too large for a signed 64-bit integer.
    const Value v = parse("\xEF\xBB\xBF" R"( {"i":-3,"u":18446744073709551615,"f":1.0,"s":"é\/\u00e9😀","n":null,"b":false} )");
    EXPECT_TRUE(v["i"].is_number_integer());
    EXPECT_TRUE(v["u"].is_number_unsigned());
    EXPECT_TRUE(v["f"].is_number_float());
    EXPECT_EQ(v["s"], "é/é😀");
    EXPECT_TRUE(v["n"].is_null());
    EXPECT_TRUE(v["b"].is_boolean());
    EXPECT_EQ(parse(bytesOf("[1]")), parse("[1]"));
}

TEST(JsonParse, CapsNestingDepthWithoutExhaustingTheStack) {
    auto nested = [](std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    EXPECT_NO_THROW(parse(nested(maximumDepth)));
    EXPECT_EQ(parseIssue(nested(maximumDepth + 1)), JsonIssue::tooDeep);
    // These brackets are never closed, yet the answer is tooDeep and not malformed: the limit has
    // to act before the end of the input is reached.
    EXPECT_EQ(parseIssue(std::string(1'000'000, '[')), JsonIssue::tooDeep);
    // Brackets inside strings, escaped quotes included, do not count.
    const std::string inString = "[\"\\\"" + std::string(2000, '{') + "\"]";
    // The escape decodes to one quote, and with the 2000 braces that makes 2001 characters.
    EXPECT_EQ(parse(inString)[0].get<std::string>().size(), 2001u);
}

TEST(JsonParse, ErrorsAreFrenchSentencesWithAPosition) {
    try {
        parse(R"({"a":tru})");
        FAIL();
    } catch (const JsonError& e) {
        // Positions count from 1: the brace that cuts "tru" short is byte 9.
        EXPECT_EQ(std::string(e.what()),
                  "Les données n’ont pas pu être lues, car elles ne sont pas au format JSON : erreur à l’octet 9");
    }
}

TEST(JsonParse, LastOfDuplicateKeysWins) { EXPECT_EQ(parse(R"({"a":1,"a":2})")["a"], 2); }

}  // namespace
}  // namespace brindlery::platform::json
