/*
 * Checks the digests, random bytes, UUIDs and Base64 forms against published values and against
 * input that must be refused. The decoders and the UUID parser return an optional, so a refusal is
 * an empty result and not an exception. Each test stands alone and shares no state with the
 * others.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/crypto/base64.hpp"
#include "platform/crypto/digest.hpp"
#include "platform/crypto/random.hpp"

using namespace brindlery;
using namespace brindlery::platform::crypto;

TEST(Sha256, KnownDigestsAsLowerHex) {
    EXPECT_EQ(sha256Hex(std::string_view("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256Hex(std::string_view("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // UTF-8 text hashes its bytes.
    EXPECT_EQ(sha256Hex(std::string_view("é")), sha256Hex(Bytes{0xC3, 0xA9}));
    // The raw digest and its hex form agree: the first byte is the leading "ba" above.
    EXPECT_EQ(sha256(std::string_view("abc"))[0], 0xba);
}

TEST(Crc32, StandardCheckValueAndIncremental) {
    const Bytes all = bytesOf("123456789");
    EXPECT_EQ(crc32(all), 0xCBF43926u);
    EXPECT_EQ(crc32(Bytes{}), 0u);
    Crc32 running;
    running.update(std::span(all).first(4));
    running.update(std::span(all).subspan(4));
    EXPECT_EQ(running.value(), 0xCBF43926u);
    // The second argument carries on from an earlier result, so "1234" followed by "56789" gives
    // the same value as the whole text, as the running object does.
    EXPECT_EQ(crc32(std::span(all).subspan(4), crc32(std::span(all).first(4))), 0xCBF43926u);
}

TEST(RandomBytes, LengthAndVariety) {
    EXPECT_TRUE(randomBytes(0).empty());
    EXPECT_EQ(randomBytes(1000).size(), 1000u);
    // Two equal draws of 32 bytes would have a chance of 1 in 2^256, so this does not fail by
    // luck.
    EXPECT_NE(randomBytes(32), randomBytes(32));
}

TEST(UUID, MadeAsVersion4InUpperCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const std::string text = makeUUID();
        ASSERT_EQ(text.size(), 36u);
        EXPECT_EQ(text[14], '4');
        // The character at index 19 holds the variant: its top two bits are 10, which leaves 8, 9,
        // A and B.
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        for (char c : text) EXPECT_TRUE(c == '-' || std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'));
        EXPECT_EQ(canonicalUUID(text), text);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UUID, StrictParsing) {
    EXPECT_EQ(canonicalUUID("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(canonicalUUID("E621e1F8-C36C-495A-93FC-0C247A3E6E5F"), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const UUIDBytes bytes = *parseUUID("00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[15], 0xFF);
    // Several of these keep the right length of 36, among them the moved hyphen and the last one,
    // where a leading space makes up for a missing digit. A length check alone would let them
    // through.
    for (std::string_view bad : {
             "",
             "E621E1F8C36C495A93FC0C247A3E6E5F",        // no hyphens
             "E621E1F8-C36C-495A-93FC-0C247A3E6E5",     // short
             "E621E1F8-C36C-495A-93FC-0C247A3E6E5FF",   // long
             "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",  // braces
             "E621E1F8-C36C-495A-93FC_0C247A3E6E5F",    // wrong separator
             "E621E1F8-C36C-495A-93FC-0C247A3E6E5G",    // not hex
             "E621E1F8-C36C-495A-93F-C0C247A3E6E5F",    // hyphen moved
             " E621E1F8-C36C-495A-93FC-0C247A3E6E5",
         })
        EXPECT_FALSE(parseUUID(bad).has_value()) << bad;
}

TEST(Base64, Rfc4648Vectors) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, encoded] : cases) {
        EXPECT_EQ(base64Encode(bytesOf(plain)), encoded);
        EXPECT_EQ(base64Decode(encoded), bytesOf(plain)) << encoded;
        // The URL form is the same text without its padding.
        std::string_view unpadded = encoded.substr(0, encoded.find('='));
        EXPECT_EQ(base64UrlEncode(bytesOf(plain)), unpadded);
        EXPECT_EQ(base64UrlDecode(unpadded), bytesOf(plain)) << unpadded;
        // The URL decoder takes the padded form as well, provided the padding is complete.
        EXPECT_EQ(base64UrlDecode(encoded), bytesOf(plain)) << encoded;
    }
}

TEST(Base64, AlphabetsDiffer) {
    // These 24 bits split into 62, 63, 62, 63, the only two values on which the alphabets differ.
    const Bytes bytes{0xFB, 0xFF, 0xBF};
    EXPECT_EQ(base64Encode(bytes), "+/+/");
    EXPECT_EQ(base64UrlEncode(bytes), "-_-_");
    EXPECT_FALSE(base64Decode("-_-_").has_value());
    EXPECT_FALSE(base64UrlDecode("+/+/").has_value());
}

TEST(Base64, StrictDecodingRefusals) {
    // The leftover-bit cases would otherwise give one value two spellings. In "Zg==" the g is 32
    // (100000) and its low four bits are zero; h is 33, so a bit would be silently lost. Likewise
    // 8 is 60 and ends in 00, while 9 is 61 and ends in 01.
    for (std::string_view bad : {
             "Zg",        // padding missing
             "Zg=",       // padding short
             "Zg===",     // padding long
             "Zm9v=",     // padding after a full group
             "Z===",      // a lone character
             "Z",
             "Zm=v",      // '=' inside
             "Zh==",      // leftover bits not zero
             "Zm9=",      // leftover bits not zero
             "Zm9v\n",    // whitespace
             "Zm 9v",
             "Zm9v!",     // outside the alphabet
             "Zm9v\xC3\xA9",
         })
        EXPECT_FALSE(base64Decode(bad).has_value()) << bad;
    for (std::string_view bad : {"Zg=", "Zh", "Z", "Zm9v="}) EXPECT_FALSE(base64UrlDecode(bad).has_value()) << bad;
}

TEST(Base64, WhitespaceOnlyWhenAsked) {
    const Base64Options lenient{.ignoreWhitespace = true};
    EXPECT_EQ(base64Decode("Zm9v\r\nYmFy\n", lenient), bytesOf("foobar"));
    // Whitespace is skipped even between the padding signs.
    EXPECT_EQ(base64Decode(" Zg =\t= ", lenient), bytesOf("f"));
    EXPECT_EQ(base64UrlDecode("Zm9v Yg", lenient), bytesOf("foob"));
    // Whitespace is skipped, nothing else.
    EXPECT_FALSE(base64Decode("Zm9v\vYmFy", lenient).has_value());
}

TEST(Base64, RoundTripsEveryByteValueAndLength) {
    Bytes bytes;
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(base64Decode(base64Encode(bytes)), bytes);
        ASSERT_EQ(base64UrlDecode(base64UrlEncode(bytes)), bytes);
        // 97 is odd, so the first 256 steps produce each byte value once. Lengths run from 0 to
        // 299 and so meet all three padding cases many times.
        bytes.push_back(static_cast<std::uint8_t>(i * 97 + 13));
    }
}
