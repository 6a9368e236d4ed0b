#include "platform/url/url.hpp"

#include <gtest/gtest.h>

#include "platform/base/error.hpp"

namespace brindlery::platform::url {
namespace {

TEST(UrlParse, SplitsEveryPart) {
    const auto u = parse("HTTPS://me:s%20cret@Example.org:8443/a/b%2Fc?x=1&y#frag/?");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme, "HTTPS");  // case kept
    EXPECT_EQ(u->user, "me");
    EXPECT_EQ(u->password, "s%20cret");
    EXPECT_EQ(u->host, "Example.org");
    EXPECT_EQ(u->port, 8443);
    EXPECT_EQ(u->path, "/a/b%2Fc");
    EXPECT_EQ(u->query, "x=1&y");
    EXPECT_EQ(u->fragment, "frag/?");
}

TEST(UrlParse, IpLiteralsAndRelativeReferences) {
    const auto v6 = parse("http://[::1]:8080/");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "[::1]");
    EXPECT_EQ(v6->hostName(), "::1");
    EXPECT_EQ(v6->port, 8080);

    const auto target = parse("/auth/callback?code=abc");
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->scheme.empty());
    EXPECT_FALSE(target->host);
    EXPECT_EQ(target->path, "/auth/callback");
    EXPECT_FALSE(target->absoluteString());

    const auto custom = parse("ulvar-app://auth/callback");
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->host, "auth");
    EXPECT_EQ(custom->path, "/callback");
}

TEST(UrlParse, PrintsBackIdentically) {
    for (const char* text : {"https://a.example/p?q=1#f", "http://127.0.0.1:9/", "http://[2001:db8::7]/x",
                             "mailto:someone@example.org", "https://a.example", "https://@a.example:1/?",
                             "urn:isbn:0451450523", "/relative/path?x", "?only=query", ""}) {
        const auto u = parse(text);
        ASSERT_TRUE(u) << text;
        EXPECT_EQ(u->text(), text);
    }
}

TEST(UrlParse, RefusesWithoutRepair) {
    for (const char* text : {"http://a.example/a b", "http://a.example/%zz", "http://a.example/%4",
                             "http://a.example/%", "http://a.example/é", "http://a.example/\t",
                             "http://a.example/[x]", "http://a.example:/", "http://a.example:65536/",
                             "http://a.example:8o/", "http://a.example:080/", "http://[::g]/", "http://[::1/", "http://[::1]x/",
                             "http://a b/", "http://a\"b/", "1http://a.example/", ":nothing",
                             "http://a.example/?q=<x>", "http://a.example/#a#b", "http://a@b@c/"}) {
        EXPECT_FALSE(parse(text)) << text;
    }
}

TEST(UrlParse, ColonInFirstRelativeSegment) {
    EXPECT_TRUE(parse("a:b/c"));    // scheme "a"
    EXPECT_FALSE(parse("1:b/c"));   // not a scheme, and a relative path may not start so
    EXPECT_TRUE(parse("./1:b"));
}

TEST(UrlBuild, QueryItemsAreStrictlyEncoded) {
    auto u = *parse("https://geo.example/v1/search");
    const std::string hostile = "Saint-Gall & co=1+2 #top/é?";
    u.setQueryItems({{"name", hostile}, {"count", "8"}, {"flag", std::nullopt}, {"empty", ""}});
    EXPECT_EQ(*u.query, "name=Saint-Gall%20%26%20co%3D1%2B2%20%23top%2F%C3%A9%3F&count=8&flag&empty=");
    const auto text = u.absoluteString();
    ASSERT_TRUE(text);

    const auto back = parse(*text);
    ASSERT_TRUE(back);
    const std::vector<QueryItem> expected{{"name", hostile}, {"count", "8"}, {"flag", std::nullopt}, {"empty", ""}};
    EXPECT_EQ(back->queryItems(), expected);

    u.setQueryItems({});
    EXPECT_FALSE(u.query);
}

TEST(UrlBuild, ReadingQueryItemsKeepsPlusAndEmptyPieces) {
    const auto u = parse("http://a/?a=1+2&&b=%2B&c");
    ASSERT_TRUE(u);
    const std::vector<QueryItem> expected{{"a", "1+2"}, {"", std::nullopt}, {"b", "+"}, {"c", std::nullopt}};
    EXPECT_EQ(u->queryItems(), expected);
    auto copy = *u;
    copy.setQueryItems(expected);  // the empty item keeps its place
    EXPECT_EQ(copy.query, "a=1%2B2&&b=%2B&c");
    EXPECT_TRUE(parse("http://a/?")->queryItems().empty());
    EXPECT_TRUE(parse("http://a/")->queryItems().empty());
}

TEST(UrlBuild, InconsistentPartsGiveNoAbsoluteString) {
    Url u;
    u.scheme = "https";
    u.host = "a.example";
    u.path = "no-slash";  // would merge into the host
    EXPECT_FALSE(u.absoluteString());
    u.path = "/a b";
    EXPECT_FALSE(u.absoluteString());
    u.path = "/ok";
    EXPECT_EQ(u.absoluteString(), "https://a.example/ok");
}

TEST(UrlBuild, AppendPathComponentEscapesSegments) {
    auto u = *parse("https://a.example");
    u.appendPathComponent("v1");
    u.appendPathComponent("../etc/passwd x");
    EXPECT_EQ(u.path, "/v1/..%2Fetc%2Fpasswd%20x");
    auto trailing = *parse("https://a.example/base/");
    trailing.appendPathComponent("x");
    EXPECT_EQ(trailing.path, "/base/x");
    for (const char* bad : {"", ".", ".."}) {
        EXPECT_THROW(u.appendPathComponent(bad), Error<UrlIssue>) << bad;
    }
}

TEST(PercentEncoding, UnreservedOnlyAndStrictDecoding) {
    EXPECT_EQ(percentEncoded("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(percentEncoded(" +/:=&#%"), "%20%2B%2F%3A%3D%26%23%25");
    EXPECT_EQ(percentEncoded(std::string("\0\xff", 2)), "%00%FF");
    EXPECT_EQ(percentDecoded("a%20b%2b+%C3%A9"), "a b++é");
    EXPECT_FALSE(percentDecoded("%"));
    EXPECT_FALSE(percentDecoded("%2"));
    EXPECT_FALSE(percentDecoded("%g0"));
}

TEST(FormEncoding, KeepsOrderAndEscapesEverything) {
    EXPECT_EQ(formEncoded({}), "");
    EXPECT_EQ(formEncoded({{"grant_type", "authorization_code"}, {"code", "a b+c/d:e=f"}, {"x~", "-._~"}}),
              "grant_type=authorization_code&code=a%20b%2Bc%2Fd%3Ae%3Df&x~=-._~");
}

}  // namespace
}  // namespace brindlery::platform::url
