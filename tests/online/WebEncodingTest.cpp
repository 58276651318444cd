/*
 * Checks URL encoding, form bodies and Base64 against fixed expectations. Two small helpers wrap
 * the encoders, which return an owned buffer and report its length through a reference, and check
 * that length on every call before handing back a string.
 */
#include "online/WebEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string Encode(const std::string& text)
{
    // Starting at -1 makes a length the encoder never wrote fail the comparison below. That
    // comparison also shows the output is zero-terminated at exactly that length.
    int32_t length = -1;
    const std::unique_ptr<char[]> out = UrlEncode(text.data(), int32_t(text.size()), length);
    EXPECT_EQ(size_t(length), strlen(out.get()));
    return std::string(out.get(), size_t(length));
}

std::string Base64(const std::string& bytes)
{
    int32_t length = -1;
    const std::unique_ptr<char[]> out = Base64Encode(bytes.data(), int32_t(bytes.size()), length);
    // Every started group of three bytes gives four characters: 0 bytes give 0, 3 give 4, and 4
    // give 8.
    EXPECT_EQ(length, int32_t(4 * ((bytes.size() + 2) / 3)));
    return std::string(out.get(), size_t(length));
}
} // namespace

TEST(WebEncoding, UrlEncodeReplacesEveryCharacterOfItsTable)
{
    const std::string table = " !\"#$%&'()*+,-./:;=?@[]<>\\^_`{|}~\r\n\t";
    // Guards the escaped literal above: a character lost in editing would otherwise just go
    // untested.
    ASSERT_EQ(table.size(), 36u);
    for (const char c : table)
    {
        char expected[4];
        snprintf(expected, sizeof(expected), "%%%02X", static_cast<unsigned char>(c));
        EXPECT_EQ(Encode(std::string(1, c)), expected) << int(c);
    }
    // A space becomes %20 and not the plus sign that form encoding often uses; a real plus is
    // encoded as %2B.
    EXPECT_EQ(Encode(" +~\r"), "%20%2B%7E%0D");
}

TEST(WebEncoding, UrlEncodePassesEveryOtherByte)
{
    const std::string plain = "AZaz09";
    EXPECT_EQ(Encode(plain), plain);
    // "ü" in UTF-8, and a byte above 0x7F that is no letter at all.
    EXPECT_EQ(Encode("gr\xC3\xBCn\xFF"), "gr\xC3\xBCn\xFF");
    EXPECT_EQ(Encode(""), "");
}

TEST(WebEncoding, FormBodyInKeyOrderWithEncodedKeysAndValues)
{
    NStringMap form;
    form.Set(NString("context"), NString("vux_client"));
    form.Set(NString("action"), NString("handshake"));
    EXPECT_STREQ(BuildFormBody(form).GetText(), "action=handshake&context=vux%5Fclient");

    NStringMap empty;
    EXPECT_STREQ(BuildFormBody(empty).GetText(), "");
    NStringMap blank;
    // An empty value still writes its key and the equals sign, unlike an empty map, which gives an
    // empty body.
    blank.Set(NString("key"), NString(""));
    EXPECT_STREQ(BuildFormBody(blank).GetText(), "key=");
}

TEST(WebEncoding, Base64OfTheStandardVectors)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"}, {"a", "YQ=="},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(Base64(text), encoded) << text;
    // The explicit length keeps the zero byte in the string. The bits of FF 00 80 split into 63,
    // 48, 2 and 0, which are '/', 'w', 'C' and 'A'; bytes treated as signed would come out
    // differently.
    EXPECT_EQ(Base64(std::string("\xFF\x00\x80", 3)), "/wCA");
}
