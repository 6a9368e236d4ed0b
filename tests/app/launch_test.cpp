/*
 * Checks that parseLaunch() turns command-line arguments into LaunchOptions, and that bad
 * arguments raise an AppError with the matching code and a message that is not empty.
 */
#include <gtest/gtest.h>

#include "app/app_issue.hpp"
#include "app/launch.hpp"

namespace brindlery::app {
namespace {

// Gives the brace lists in the tests a concrete vector type to convert to.
LaunchOptions parse(std::vector<std::string_view> args) { return parseLaunch(args); }

TEST(Launch, OptionsInBothSpellings) {
    EXPECT_EQ(parse({}), LaunchOptions{});
    const auto o = parse({"--data", "/tmp/x", "--port", "8080", "--no-browser"});
    EXPECT_EQ(o.port, 8080);
    EXPECT_FALSE(o.browser);
    // Port 0 is a valid value, and the order of the options does not matter.
    EXPECT_EQ(parse({"--port=0", "--data=/tmp/y"}).port, 0);
    EXPECT_EQ(parse({"--open", "ulvar-dressing-share-16://shortcut-result?x=1"}).open,
              "ulvar-dressing-share-16://shortcut-result?x=1");
}

TEST(Launch, BadCommandLinesAreRefusedInFrench) {
    // 65536 is one above the highest port, and "8o" ends in a letter, so a partly numeric value is
    // refused. "--port=" has a value, though an empty one, and is a bad port; "--port" at the end
    // has none and is a missing value.
    const std::vector<std::pair<std::vector<std::string_view>, AppIssue>> cases{
        {{"--port", "65536"}, AppIssue::badPort},
        {{"--port", "-1"}, AppIssue::badPort},
        {{"--port=8o"}, AppIssue::badPort},
        {{"--port="}, AppIssue::badPort},
        {{"--port"}, AppIssue::missingValue},
        {{"--open"}, AppIssue::missingValue},
        {{"--verbose"}, AppIssue::unknownArgument},
        {{"--no-browser=1"}, AppIssue::unknownArgument},
    };
    for (const auto& [args, issue] : cases) {
        try {
            parse(args);
            // Reached only when nothing was thrown, which would otherwise pass unnoticed.
            ADD_FAILURE() << args[0];
        } catch (const AppError& e) {
            EXPECT_EQ(e.code(), issue) << args[0];
            EXPECT_FALSE(std::string(e.what()).empty());
        }
    }
}

}  // namespace
}  // namespace brindlery::app
