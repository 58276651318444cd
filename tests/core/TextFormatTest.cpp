/*
 * Exercises the text helpers: pooled formatting, the check of format strings that come from data,
 * parsing of booleans and hex digits, Roman numerals, a string hash, buffer joining and a search
 * in the console name buffer. Most tests run a table of inputs with expected results, weighted
 * towards input that must be refused. The helpers keep apart from each other, but the console
 * buffer is global, so its test saves and restores the contents.
 */
#include "core/TextFormat.h"

#include "core/NTempStringPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TextFormat, FormatsIntoAnExactPooledBuffer)
{
    const char* text = FormatTempString("%s=%d (%.2f)", "gain", 7, 0.5);
    EXPECT_STREQ("gain=7 (0.50)", text);
    EXPECT_STREQ("100%", FormatTempString("%d%%", 100));
}

TEST(TextFormat, ARejectedFormatGivesAnEmptyText)
{
    // A wide character the C locale cannot convert makes the count pass fail.
    const wchar_t unconvertible[] = {0x20AC, 0};
    // A refused format gives an empty string and not null, so the result can be read without a
    // null check.
    const char* text = FormatTempString("%ls", unconvertible);
    ASSERT_NE(nullptr, text);
    EXPECT_STREQ("", text);
}

TEST(TextFormat, AFormatFromDataMustAskForExactlyTheArgumentsGiven)
{
    // The kinds string has one letter per argument, in order. A printf-style call trusts its
    // format about what was passed, so any mismatch in number or kind would read arguments
    // wrongly. "%i" counts as kind d, "%%" uses no argument, and digits for width and precision
    // are allowed.
    const struct
    {
        const char* format;
        const char* kinds;
        bool accepted;
    } cases[] = {
        {"Time %.1f s", "f", true},
        {"Lap %d: %6.3f (%+.2f)", "dff", true},
        {"Press %s to bind, 100%%", "s", true},
        {"%-8s|%i", "sd", true},
        {"no conversion", "", true},
        {"no conversion", "s", false},  // fewer than given
        {"%s %s", "s", false},          // more than given
        {"%d", "s", false},             // another kind
        {"%s", "d", false},
        {"%n", "d", false},             // writes memory
        {"%*d", "d", false},            // width read from the arguments
        {"%ld", "d", false},            // length modifiers change the argument read
        {"%1$s", "s", false},           // positional
        {"100%", "", false},            // a lone '%' at the end
        {"%s", "x", false},             // a kind the check does not know
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.accepted, IsFormatOf(c.format, c.kinds)) << c.format << " / " << c.kinds;
}

TEST(TextFormat, ParseBoolTextReadsWordsThenNumbers)
{
    // Text that is no known word is read as a number, and any value but zero is true. "0x1" is
    // false because the number ends at the x, leaving 0; "maybe" has no digits and also gives 0.
    const struct
    {
        const char* text;
        bool expected;
    } cases[] = {
        {"YES", true}, {"On", true},    {"T", true},      {"true", true}, {"y", true},
        {"OFF", false}, {"N", false},   {"false", false}, {"f", false},   {"no", false},
        {"10", true},  {"2", true},     {"-1", true},     {"0x1", false}, {"0", false},
        {"", false},   {"maybe", false}, {nullptr, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, ParseBoolText(c.text)) << (c.text ? c.text : "(null)");
    }
}

TEST(TextFormat, RomanNumeralsCoverOneToThreeThousandNineHundredNinetyNine)
{
    // 1994 is built as M, CM, XC, IV. Numbers outside 1 to 3999 give an empty text.
    const struct
    {
        int number;
        const char* numeral;
    } cases[] = {
        {1, "I"},       {4, "IV"},        {9, "IX"},  {14, "XIV"},       {40, "XL"},
        {1994, "MCMXCIV"}, {3999, "MMMCMXCIX"}, {3888, "MMMDCCCLXXXVIII"},
        {0, ""},        {-5, ""},         {4000, ""},
    };
    for (const auto& c : cases)
    {
        const NString numeral = ToRomanNumeral(c.number);
        EXPECT_TRUE(numeral == c.numeral) << c.number << " gave " << numeral.GetText();
    }
    // 3888 has the longest numeral in the range: MMM, DCCC, LXXX and VIII make 3 + 4 + 4 + 4
    // letters.
    EXPECT_EQ(15, RomanNumeralLength(3888));
    EXPECT_EQ(7, RomanNumeralLength(1994));
    EXPECT_EQ(0, RomanNumeralLength(0));
    EXPECT_EQ(0, RomanNumeralLength(-12));
}

TEST(TextFormat, HashStringElfTakesBytesAsSigned)
{
    // For the byte E9, -23 is 0xFFFFFFE9. Its top nibble, shifted down by 24, is 0xF0; the
    // exclusive or gives 0xFFFFFF19, and clearing the top nibble leaves 0x0FFFFF19. Taken as
    // unsigned, the byte would hash to 0xE9.
    const struct
    {
        const char* text;
        uint32_t hash;
    } cases[] = {
        {"", 0u},
        {"abc", 0x6783u},          // ((0x61 << 4) + 0x62) << 4) + 0x63
        {"\xE9", 0x0FFFFF19u},     // 0xE9 enters as -23; the top nibble folds back in
        {"abcdefghij", 0x0ABAA66Au}, // long enough for the top nibble to fold
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.hash, HashStringElf(c.text)) << c.text;
    }
    EXPECT_EQ(0u, HashStringElf(nullptr));
}

TEST(TextFormat, ConcatBuffersJoinsRangesWithATerminator)
{
    // Holds a byte that must not be copied: a length of 0 with a valid pointer adds nothing, while
    // a null pointer makes the whole call fail.
    const char empty[1] = {'x'};
    char* joined = ConcatBuffers("abc", 3, empty, 0);
    ASSERT_NE(nullptr, joined);
    // Four bytes are compared so that the added terminator is checked too.
    EXPECT_EQ(0, std::memcmp("abc", joined, 4));
    // The caller owns the joined buffer and frees it with delete[].
    delete[] joined;

    joined = ConcatBuffers("a\0b", 3, "c", 1);
    EXPECT_EQ(0, std::memcmp("a\0bc", joined, 5)); // zero bytes travel along
    delete[] joined;

    EXPECT_EQ(nullptr, ConcatBuffers(nullptr, 0, "c", 1));
    EXPECT_EQ(nullptr, ConcatBuffers("a", 1, nullptr, 0));
}

TEST(TextFormat, HexDigitValue)
{
    const struct
    {
        char c;
        int value;
    } cases[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'f', 15}, {'g', -1}, {'G', -1}, {' ', -1}, {'\0', -1}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.value, HexDigitValue(c.c)) << c.c;
    }
}

TEST(TextFormat, ParseHexDigits)
{
    // The digits must fill the whole count, which has to be 1 to 8. Signs and leading spaces are
    // refused, unlike in the standard library's number parsers.
    const struct
    {
        const char* text;
        size_t count;
        bool parsed;
        uint32_t value;
    } cases[] = {
        {"7E", 2, true, 0x7E},
        {"a0Ff", 4, true, 0xA0FF},
        {"FFFFFFFF", 8, true, 0xFFFFFFFF},
        {"0000000f", 8, true, 0xF},
        {"12ab", 2, true, 0x12},       // only count characters are read
        {"2x", 2, false, 0},
        {"g0", 2, false, 0},
        {"-1", 2, false, 0},
        {" 1", 2, false, 0},
        {"1\0", 2, false, 0},        // a zero byte inside the count is no digit
        {"", 0, false, 0},
        {"123456789", 9, false, 0},    // more than 32 bits
    };
    for (const auto& c : cases)
    {
        // A marker value shows that a failed parse leaves the output untouched.
        uint32_t out = 0xDEADBEEF;
        EXPECT_EQ(c.parsed, ParseHexDigits(c.text, c.count, out)) << c.text;
        EXPECT_EQ(c.parsed ? c.value : 0xDEADBEEF, out) << c.text;
    }
}

TEST(TextFormat, FindNoCaseInConsoleBuffer)
{
    // Copies the text, since the calls below overwrite the buffer. The checks are EXPECT ones, so
    // a failure still reaches the restoring call at the end.
    const std::string saved(gConsoleNameBuffer);
    SetConsoleNameBuffer("reset");
    EXPECT_EQ(gConsoleNameBuffer + 2, FindNoCaseInConsoleBuffer("SET"));
    EXPECT_EQ(nullptr, FindNoCaseInConsoleBuffer("resets"));
    EXPECT_EQ(gConsoleNameBuffer, FindNoCaseInConsoleBuffer(""));
    EXPECT_EQ(gConsoleNameBuffer + 4, FindNoCaseInConsoleBuffer("T"));
    EXPECT_EQ(nullptr, FindNoCaseInConsoleBuffer("x"));

    const std::string tooLong(kConsoleNameBufferBytes + 10, 'a');
    SetConsoleNameBuffer(tooLong.c_str()); // cut to fit
    // One byte of the buffer is kept for the terminator.
    EXPECT_EQ(static_cast<size_t>(kConsoleNameBufferBytes - 1), std::strlen(gConsoleNameBuffer));
    SetConsoleNameBuffer(saved.c_str());
}
