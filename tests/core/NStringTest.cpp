/*
 * Checks the string class and the free functions that walk its text: counting, decoding,
 * splitting, searching, conversions and buffer ownership. Text can hold inline records that begin
 * with 0x7F and contain zero bytes, so results are compared through Bytes, which goes by byte
 * length. The character count and the ASCII state are stored apart from the bytes, and the tests
 * follow how each operation carries, recounts or resets them. Decoding depends on the global
 * application instance, which one test replaces and removes again.
 */
#include "core/NString.h"

#include "core/NArray.h"
#include "core/NCoreApp.h"
#include "core/NHashedString.h"
#include "core/NInlineTextRecord.h"
#include "core/NVector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Bytes of a string, records and zero bytes included.
std::string Bytes(const NString& s)
{
    return std::string(s.GetText(), static_cast<size_t>(s.GetByteLength()));
}

NString ColourRecord(uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool ends)
{
    NString s;
    s.AppendColourRecord(r, g, b, a, ends);
    return s;
}

std::vector<std::string> Pieces(const NArray<NString>& array)
{
    std::vector<std::string> out;
    for (const NString& s : array)
    {
        out.push_back(Bytes(s));
    }
    return out;
}

// An application whose texts are one byte per character.
class ByteCharApp : public NCoreApp
{
public:
    // The instance is global, so a test that installs it must call DestroyInstance before other
    // tests decode text.
    static void Install() { SetInstance(new ByteCharApp()); }
    bool UsesUtf8Strings() const override { return false; }
    bool IsBareCore() const override { return false; }
};
} // namespace

TEST(NString, EmptyStringsShareOneTextButEmptySubstringsOwnTheirs)
{
    const NString a;
    const NString b(nullptr);
    const NString c("");
    EXPECT_EQ(a.GetText(), b.GetText());
    EXPECT_EQ(a.GetText(), c.GetText());
    EXPECT_EQ(0, b.GetByteLength());
    EXPECT_EQ(0, b.GetCharCount());

    const NString left = NString("abc").Left(0);
    EXPECT_EQ(0, left.GetByteLength());
    // An empty substring gets its own buffer holding just the terminating zero, so comparing
    // pointers with the shared empty text is no test for emptiness.
    EXPECT_NE(a.GetText(), left.GetText());
    EXPECT_EQ('\0', left.GetText()[0]);
}

TEST(NString, CountsUtf8SequencesAndRecordsByGlyphCount)
{
    NString withImage("a");
    withImage.AppendImageRecord(1, 2, false);
    withImage += "b";

    const struct
    {
        NString text;
        // -1 counts the whole text. A limit is in bytes, not characters: 2 covers the letter and
        // the lead byte 0xC3, and both count, giving 2.
        int maxBytes;
        int expected;
    } cases[] = {
        {NString("\x41\xC3\xA9\x42"), -1, 3},
        {NString("\x41\xC3\xA9\x42"), 2, 2},   // the cut sequence still counts once
        {NString("\x41\xC3\xA9\x42"), 99, 3},  // beyond byteLength counts all
        {withImage, -1, 3},                    // the image record counts as its one glyph
        {ColourRecord(1, 2, 3, 4, false), -1, 0},
        {NString(), -1, 0},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, c.text.CountChars(c.maxBytes)) << Bytes(c.text);
    }
    EXPECT_EQ(3, withImage.GetCharCount());
}

TEST(NString, RichTextLengthStepsOverRecordsWhole)
{
    NString s("a");
    s.AppendColourRecord(0, 0, 0, 255, true);
    s += "b";
    // Letter + 18-byte colour record + letter, though the header holds zeros.
    EXPECT_EQ(20, s.GetByteLength());
    // Only a pointer is passed, so the walk has to take the record's size from its header. strlen
    // would stop at 3, on the first zero after the marker and the kind.
    EXPECT_EQ(20, RichTextLength(s.GetText()));
    EXPECT_EQ(0, RichTextLength(nullptr));

    const NString copy(s.GetText());
    EXPECT_EQ(Bytes(s), Bytes(copy));
    // The colour record adds bytes but no glyph, so 20 bytes count as 2 characters.
    EXPECT_EQ(2, copy.GetCharCount());
}

TEST(NString, RecordsHaveTheirFixedSizes)
{
    NString image;
    image.AppendImageRecord(0x11223344, 0x55667788, true);
    NString tag;
    tag.AppendTagRecord(0x01020304, true);
    const NString colour = ColourRecord(10, 20, 30, 40, false);
    // Each size is the 13-byte header plus the data size stored in it: 13 + 12, 13 + 8 and 13 + 5.
    EXPECT_EQ(25, image.GetByteLength());
    EXPECT_EQ(21, tag.GetByteLength());
    EXPECT_EQ(18, colour.GetByteLength());

    // The explicit length is needed because the literal contains zeros. After the marker and the
    // kind come the data size and the glyph count, 1 for an image and 0 for the other two kinds.
    // Numbers are stored low byte first, so 0x11223344 becomes 44 33 22 11.
    const std::string expectedImage("\x7F\x01\0\0\0\x0C\0\0\0\x01\0\0\0\x44\x33\x22\x11\x88\x77\x66\x55\x01\0\0\0", 25);
    EXPECT_EQ(expectedImage, Bytes(image));
    const std::string expectedTag("\x7F\x02\0\0\0\x08\0\0\0\0\0\0\0\x04\x03\x02\x01\x01\0\0\0", 21);
    EXPECT_EQ(expectedTag, Bytes(tag));
    const std::string expectedColour("\x7F\x04\0\0\0\x05\0\0\0\0\0\0\0\x0A\x14\x1E\x28\x00", 18);
    EXPECT_EQ(expectedColour, Bytes(colour));
}

TEST(NString, DecodesUtf8CharsToSixteenBitCodes)
{
    // For the three-byte case the payload bits are 2, 2 and 0x2C, so the code is 0x2000 + 0x80 +
    // 0x2C = 0x20AC. A broken or cut sequence gives its first byte and a width of 1, so a walk
    // still moves on. Empty text also reports 1, so a loop has to check for the end itself.
    const struct
    {
        const char* text;
        uint16_t code;
        int bytes;
    } cases[] = {
        {"\xF0\x9F\x98\x80", 0xF600, 4}, // low 16 bits of U+1F600
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xC3\xA9", 0x00E9, 2},
        {"\x80", 0x0080, 1}, // stray trailing byte stands for itself
        {"\xFF", 0x00FF, 1},
        {"A", 0x0041, 1},
        {"\xE2\x82", 0x00E2, 1}, // cut by the terminating zero
        {"", 0, 1},
    };
    for (const auto& c : cases)
    {
        // Starting from -1 shows that the decoder writes the width in each case.
        int bytes = -1;
        EXPECT_EQ(c.code, DecodeUtf8Char(c.text, &bytes)) << c.text;
        EXPECT_EQ(c.bytes, bytes) << c.text;
    }
    int bytes = -1;
    // Null text is the one input here with a width of 0. The width pointer may be null as well.
    EXPECT_EQ(0, DecodeUtf8Char(nullptr, &bytes));
    EXPECT_EQ(0, bytes);
    EXPECT_EQ(0x20AC, DecodeUtf8Char("\xE2\x82\xAC", nullptr));
}

TEST(NString, DecodesOneByteCharsWhenTheApplicationIsNotUtf8)
{
    ByteCharApp::Install();
    int bytes = -1;
    EXPECT_EQ(0xE2, DecodeUtf8Char("\xE2\x82\xAC", &bytes));
    EXPECT_EQ(1, bytes);
    // The checks above are EXPECT, which do not return on failure. With ASSERT a failure would
    // skip this line and leave the one-byte application in place for later tests.
    NCoreApp::DestroyInstance(false);
}

TEST(NString, SplitKeepsEmptyPieces)
{
    const struct
    {
        const char* source;
        const char* separator;
        // Text with n separators gives n + 1 pieces, so an empty source still gives one empty
        // piece. An empty separator is the exception and gives none at all.
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"", ",", {""}},
        {"a,b", "", {}},
        {",a,", ",", {"", "a", ""}},
        {"x--y--z", "--", {"x", "y", "z"}},
        {"aaa", "aa", {"", "a"}}, // matches never overlap
        {"abc", ";", {"abc"}},
    };
    for (const auto& c : cases)
    {
        NArray<NString> out;
        // Four old entries are more than any case produces, so leftovers would show if Split did
        // not empty the array first.
        out.Add(NString("stale"));
        out.Add(NString("stale"));
        out.Add(NString("stale"));
        out.Add(NString("stale"));
        const int count = NString::Split(NString(c.source), NString(c.separator), out);
        EXPECT_EQ(static_cast<int>(c.pieces.size()), count) << c.source;
        EXPECT_EQ(c.pieces, Pieces(out)) << c.source;
    }
}

TEST(NString, SplitRestoresTheMinimumCapacity)
{
    NArray<NString> out;
    out.SetMinCapacity(2);
    NString::Split(NString("a b c d e"), NString(" "), out);
    EXPECT_EQ(5u, out.GetCount());
    // Holding five pieces takes more room than the minimum of 2, yet the setting itself must read
    // as before the call.
    EXPECT_EQ(2u, out.GetMinCapacity());
}

TEST(NString, SplitOfAnElementOfTheOutputArray)
{
    NArray<NString> words;
    words.Add(NString("a,b,c,d,e,f,g,h,i"));
    // The source is a reference into the array that Split empties and refills, so its text must
    // not be lost when the output changes.
    const int count = NString::Split(words[0], NString(","), words);
    EXPECT_EQ(9, count);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h", "i"}), Pieces(words));
}

TEST(NString, ReplaceJoinsThePiecesWithTheReplacement)
{
    const struct
    {
        const char* text;
        const char* search;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"x--y--z", "--", "+", "x+y+z"},
        {"x--y--z", "", "+", ""}, // no pieces to join
        {"--", "--", "", ""},
        {"abc", "b", "BBB", "aBBBc"},
        {"abc", "z", "+", "abc"},
    };
    for (const auto& c : cases)
    {
        // The result is the split pieces joined again: "--" splits into two empty pieces, which an
        // empty replacement joins to "". An empty search gives no pieces, so the result is empty
        // rather than the unchanged text.
        const NString result = NString(c.text).Replace(NString(c.search), NString(c.replacement));
        EXPECT_EQ(std::string(c.expected), Bytes(result)) << c.text << " / " << c.search;
    }
    // The doubled backslash puts a backslash and an n into the source, and each such pair becomes
    // one line break.
    EXPECT_EQ(std::string("one\ntwo\n"), Bytes(NString("one\\ntwo\\n").ExpandNewlineEscapes()));
}

TEST(NString, FindReturnsTheFirstMatchAtOrAfterStart)
{
    const NString s("abcabc");
    const struct
    {
        const char* search;
        // A negative start counts as 0, so "bc" from -4 is found at 1. A start at the end of the
        // text, or an empty search text, finds nothing and gives -1.
        int start;
        int expected;
    } cases[] = {
        {"c", 3, 5}, {"c", 0, 2}, {"", 0, -1}, {"a", 6, -1}, {"z", 0, -1}, {"bc", -4, 1}, {"abcabcd", 0, -1},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, s.Find(NString(c.search), c.start)) << c.search << " from " << c.start;
    }
}

TEST(NString, SubstringsClampAndLeaveTheCountUncounted)
{
    const NString abc("abc");
    // A negative count leaves that many characters out: Left(-1) drops the last and Right(-1) the
    // first, and dropping more than there are gives "". Mid treats a negative start as 0 and a
    // negative length as empty. TwoCharsAt is zero-based, so index 3 of "#ff8000" starts at the 8.
    const struct
    {
        NString result;
        const char* expected;
    } cases[] = {
        {abc.Left(-1), "ab"},  {abc.Left(2), "ab"},   {abc.Left(10), "abc"}, {abc.Left(-10), ""},
        {abc.Right(5), "abc"}, {abc.Right(-1), "bc"}, {abc.Right(1), "c"},   {abc.Mid(1, 1), "b"},
        {abc.Mid(-3, 2), "ab"}, {abc.Mid(2, 10), "c"}, {abc.Mid(5, 1), ""},  {abc.Mid(1, -1), ""},
        {NString("#ff8000").TwoCharsAt(3), "80"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(std::string(c.expected), Bytes(c.result));
        // -1 means not counted yet. After taking a substring, use CountChars for the number of
        // characters, since GetCharCount does not work it out.
        EXPECT_EQ(-1, c.result.GetCharCount());
        EXPECT_EQ(NString::kAsciiUnset, c.result.GetAsciiState());
    }
}

TEST(NString, TrimAndOuterSpace)
{
    EXPECT_EQ(std::string("a b"), Bytes(NString(" \t\r\na b \v\f").Trim()));
    EXPECT_EQ(std::string(""), Bytes(NString("   ").Trim()));
    EXPECT_TRUE(NString(" a").HasOuterSpace());
    EXPECT_TRUE(NString("a\n").HasOuterSpace());
    EXPECT_FALSE(NString("a b").HasOuterSpace());
    EXPECT_FALSE(NString().HasOuterSpace());
}

TEST(NString, ComparesUpToTheFirstZeroByte)
{
    NString red("x");
    red.AppendColourRecord(255, 0, 0, 255, false);
    NString green("x");
    green.AppendColourRecord(0, 255, 0, 255, false);
    // The records differ only after the zero bytes of their headers.
    EXPECT_TRUE(red == green);
    EXPECT_FALSE(NString("abc") == NString("abd"));
    EXPECT_TRUE(NString("abc") == "abc");
    // Null equals an empty string but no other text.
    EXPECT_TRUE(NString() == static_cast<const char*>(nullptr));
    EXPECT_FALSE(NString("a") == static_cast<const char*>(nullptr));
    EXPECT_TRUE(NString("Hello") != NString("hello"));

    EXPECT_TRUE(NString("Hello").EqualsNoCase("hELLO"));
    EXPECT_FALSE(NString("Hello").EqualsNoCase("Hell"));
    EXPECT_FALSE(NString("\xC3\xA9").EqualsNoCase("\xC3\x89")); // only A-Z fold
    EXPECT_TRUE(NString().EqualsNoCase(nullptr));
}

TEST(NString, AssignmentCopiesBeforeReleasing)
{
    NString s("some text");
    s.UpdateAsciiState();
    const NString& self = s;
    // A string as the source passes on its ASCII state, so kAsciiOnly has to survive assigning the
    // string to itself.
    s = self;
    EXPECT_EQ(std::string("some text"), Bytes(s));
    EXPECT_EQ(NString::kAsciiOnly, s.GetAsciiState());

    // The new bytes must be copied out before the old buffer is released. A bare pointer carries
    // no ASCII state, so the state falls back to unset.
    s = s.GetText() + 5; // from inside its own buffer
    EXPECT_EQ(std::string("text"), Bytes(s));
    EXPECT_EQ(4, s.GetCharCount());
    EXPECT_EQ(NString::kAsciiUnset, s.GetAsciiState());

    NString copy;
    copy = NString("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(3, copy.GetCharCount());
    copy = static_cast<const char*>(nullptr);
    // Assigning null returns the string to the shared empty text instead of giving it a buffer of
    // its own.
    EXPECT_EQ(NString().GetText(), copy.GetText());
}

TEST(NString, CopiesCarryTheAsciiStateOnlyFromStrings)
{
    NString high("\xC3\xA9");
    high.UpdateAsciiState();
    EXPECT_EQ(NString::kAsciiHigh, high.GetAsciiState());
    EXPECT_EQ(NString::kAsciiHigh, NString(high).GetAsciiState());
    // The same bytes passed as a plain pointer arrive without the state, which stays unset until
    // UpdateAsciiState runs.
    EXPECT_EQ(NString::kAsciiUnset, NString(high.GetText()).GetAsciiState());
    high += "x"; // appending leaves it
    EXPECT_EQ(NString::kAsciiHigh, high.GetAsciiState());

    NString plain("abc");
    plain.UpdateAsciiState();
    EXPECT_EQ(NString::kAsciiOnly, plain.GetAsciiState());
}

TEST(NString, AppendingJoinsAndRecounts)
{
    NString s("ab");
    s += NString("\xC3\xA9");
    s += static_cast<const char*>(nullptr);
    // Source and destination are the same buffer here, so the old text must stay readable until
    // the joined text is complete. 3 characters in 4 bytes become 6 in 8.
    s += s; // its own text
    // The literals are split because a and b are hex digits and would otherwise extend the escape
    // before them.
    EXPECT_EQ(std::string("ab\xC3\xA9" "ab\xC3\xA9"), Bytes(s));
    EXPECT_EQ(6, s.GetCharCount());

    const NString joined = NString("x") + "y" + NString("z");
    EXPECT_EQ(std::string("xyz"), Bytes(joined));
    EXPECT_EQ(3, joined.GetCharCount());
    EXPECT_EQ(std::string("x"), Bytes(NString("x") + static_cast<const char*>(nullptr)));
}

TEST(NString, MaxBytesCutsTheTextButNotARecord)
{
    // The limit counts bytes: h takes one and the accented letter two, so 3 bytes hold 2
    // characters.
    const NString cut("h\xC3\xA9llo", 3);
    EXPECT_EQ(std::string("h\xC3\xA9"), Bytes(cut));
    EXPECT_EQ(2, cut.GetCharCount());

    NString withRecord("ab");
    withRecord.AppendColourRecord(1, 2, 3, 4, false);
    // 10 bytes would cover both letters and 8 of the record's 18 bytes. A partial record is left
    // out whole, because its header would promise more data than is there.
    const NString beforeRecord(withRecord.GetText(), 10);
    EXPECT_EQ(std::string("ab"), Bytes(beforeRecord)); // the record does not fit in 10 bytes
    // The limit is an upper bound, not a length: the walk ends at the terminating zero after 20
    // bytes.
    const NString whole(withRecord.GetText(), 40);
    EXPECT_EQ(20, whole.GetByteLength());
}

TEST(NString, StrayMarkersNeverSendAWalkPastTheText)
{
    // Text from outside with a 0x7F that starts no record.
    const NString stray("ab\x7F" "cdefghijklmnopqrstuvwxyz");
    // The byte after the marker is no record kind, so the text ends before the marker and the
    // letters behind it are dropped as well.
    EXPECT_EQ(std::string("ab"), Bytes(stray));
    EXPECT_EQ(2, RichTextLength("ab\x7F"));
    // Here the kind is valid, but the 4-byte limit cuts the record off after it, so just the two
    // letters count.
    EXPECT_EQ(2, RichTextLength("ab\x7F\x04", 4));

    // A record cut by a substring counts only what comes before it.
    NString s("ab");
    s.AppendColourRecord(1, 2, 3, 4, false);
    const NString cut = s.Left(8);
    EXPECT_EQ(2, cut.CountChars(-1));

    // Text from outside loses only the marker byte; the bytes after it stay as ordinary
    // characters. The length of 10 spans the zero and "tail", but reading still stops at the zero.
    const NString clean = NString::FromOutsideText("a\x7F\x04\x05z\0tail", 10);
    EXPECT_EQ(std::string("a\x04\x05z"), Bytes(clean));
    EXPECT_EQ(4, clean.GetCharCount());
    EXPECT_EQ(0, NString::FromOutsideText(nullptr, 5).GetByteLength());
}

TEST(NString, CaseAndFiltering)
{
    // The accented capital does not count as upper case, since only A-Z are looked at.
    EXPECT_TRUE(NString("abc 1_\xC3\x89").IsLowerCase());
    EXPECT_FALSE(NString("abC").IsLowerCase());
    const NString lower = NString("MiXeD \xC3\x89 Case").ToLower();
    EXPECT_EQ(std::string("mixed \xC3\x89 case"), Bytes(lower));
    // The accented letter is one character in two bytes, so 13 bytes count as 12.
    EXPECT_EQ(12, lower.GetCharCount());
    EXPECT_EQ(std::string("Menu_Item2"), Bytes(NString("Menu_Item 2!\xC3\xA9").KeepIdentifierChars()));
}

TEST(NString, PropertyValuesAreReadTrimmedAndFolded)
{
    EXPECT_TRUE(NString(" True ").ToBool());
    EXPECT_TRUE(NString("ON").ToBool());
    EXPECT_FALSE(NString("off").ToBool());
    // A word that is not recognised reads as false, the same as "off".
    EXPECT_FALSE(NString("maybe").ToBool());

    const struct
    {
        const char* text;
        int32_t toInt;
        float toFloat;
        // Only this conversion looks at the percent sign, dividing by 100 when it follows the
        // number: "25%" gives 0.25 here but 25 from ToFloat. Other trailing text, as in "12px", is
        // ignored.
        float toPercent;
    } numbers[] = {
        {"12px", 12, 12.0f, 12.0f},
        {"25%", 25, 25.0f, 0.25f},
        {" 50% ", 50, 50.0f, 0.5f},
        {"0.5", 0, 0.5f, 0.5f},
        {"  -7\t", -7, -7.0f, -7.0f},
        {"abc", 0, 0.0f, 0.0f},
    };
    for (const auto& n : numbers)
    {
        const NString s(n.text);
        EXPECT_EQ(n.toInt, s.ToInt()) << n.text;
        EXPECT_FLOAT_EQ(n.toFloat, s.ToFloat()) << n.text;
        EXPECT_FLOAT_EQ(n.toPercent, s.ToFloatPercent()) << n.text;
        EXPECT_EQ(std::string(n.text), Bytes(s)); // the string itself never changes
    }

    EXPECT_EQ(255, NString("#ff").ToHexInt()); // the '#' counts as the digit 0
    EXPECT_EQ(0xABC, NString(" ABC ").ToHexInt());
    // Missing components become 0, and in the next case the fifth number is ignored.
    EXPECT_EQ(Vec4(1.0f, 2.5f, 0.0f, 0.0f), NString("1 2.5").ToVec4());
    EXPECT_EQ(Vec4(1.0f, 2.0f, 3.0f, 4.0f), NString(" 1 2 3 4 5 ").ToVec4());
}

TEST(NString, HashedNamesConvertBothWays)
{
    // Ids ignore case, although comparing the strings themselves does not.
    EXPECT_EQ(NString("Player").ToHashedString(), NString("player").ToHashedString());
    EXPECT_NE(gNullNameId, NString().ToHashedString());
    // An empty string has an id of its own, distinct from the null id, whose text is "NULL".
    EXPECT_EQ(gEmptyNameId, NString().ToHashedString());

    EXPECT_TRUE(NString(gNullNameId) == "NULL");
    const NHashedString name = NHashedString::FromText("SomeComponentName");
    EXPECT_TRUE(NString(name) == "SomeComponentName");
    EXPECT_EQ(17, NString(name).GetCharCount());
    // An id past the end of its chain has no text.
    EXPECT_EQ(0, NString(NHashedString((4000 << 10) | 7)).GetByteLength());
}

TEST(NString, HandsBuffersOverBothWays)
{
    // The pointer must start out null or hold an earlier buffer, because CopyToBuffer replaces
    // what it finds there.
    char* buffer = nullptr;
    const NString s("copy me");
    EXPECT_EQ(7, s.CopyToBuffer(&buffer));
    EXPECT_STREQ("copy me", buffer);
    EXPECT_EQ(2, NString("hi").CopyToBuffer(&buffer)); // replaces the earlier buffer
    EXPECT_STREQ("hi", buffer);

    NString adopted;
    // From here the string owns the buffer, so the test must not delete it. A length of -1 has the
    // text measured.
    adopted.Adopt(buffer, -1);
    EXPECT_EQ(buffer, adopted.GetText());
    EXPECT_EQ(2, adopted.GetCharCount());

    char* longer = new char[8];
    std::memcpy(longer, "abcdefg", 8);
    // An explicit length is taken as given, with no zero written at its end, so this text is not
    // terminated at its third byte.
    adopted.Adopt(longer, 3);
    EXPECT_EQ(3, adopted.GetByteLength());
    EXPECT_EQ(3, adopted.GetCharCount());
    EXPECT_EQ('d', adopted.GetText()[3]); // bytes after the length stay untouched

    adopted.Adopt(nullptr, -1);
    EXPECT_EQ(NString().GetText(), adopted.GetText());
}

TEST(NString, GarbageBytesStayInsideTheirBuffer)
{
    // Bytes drawn mostly from those that steer the walks: markers, record kinds,
    // UTF-8 lead and trailing bytes, zeros. Each buffer has no terminator, so a
    // read past its length shows up under the address sanitizer.
    const unsigned char alphabet[] = {0x7F, 0x01, 0x02, 0x04, 0x05, 0x0C, 0x00, 0x80, 0xBF, 0xC3, 0xE2, 0xF0, 'a', ' '};
    // A fixed seed makes the same buffers on each run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int round = 0; round < 2000; ++round)
    {
        state = state * 1664525u + 1013904223u;
        // Takes the upper bits, because the low bits of such a generator repeat after short
        // cycles. Lengths run from 0 to 47, so empty input is covered too.
        const int length = static_cast<int>((state >> 16) % 48);
        std::vector<char> bytes(static_cast<size_t>(length));
        for (char& b : bytes)
        {
            state = state * 1664525u + 1013904223u;
            b = static_cast<char>(alphabet[(state >> 16) % sizeof(alphabet)]);
        }
        const NString bounded(bytes.data(), length);
        ASSERT_LE(bounded.GetByteLength(), length);
        ASSERT_LE(bounded.CountChars(-1), bounded.GetByteLength());
        // Walking the kept text again must give the same length, so the first walk left no half
        // record at its end.
        ASSERT_EQ(bounded.GetByteLength(), RichTextLength(bounded.GetText(), bounded.GetByteLength()));

        const NString outside = NString::FromOutsideText(bytes.data(), length);
        ASSERT_EQ(nullptr, std::memchr(outside.GetText(), 0x7F, static_cast<size_t>(outside.GetByteLength())));
        // With the markers gone, the unbounded walk has no record to step over and has to end
        // exactly at the terminating zero.
        ASSERT_EQ(outside.GetByteLength(), RichTextLength(outside.GetText()));

        int walked = 0;
        while (walked < outside.GetByteLength())
        {
            int step = 0;
            DecodeUtf8Char(outside.GetText() + walked, &step);
            // A step of 0 would keep this loop from ending, so the check has to be one that leaves
            // the test.
            ASSERT_GT(step, 0);
            walked += step;
        }
        // The last step must end at the length; a sequence cut short must not carry the walk over
        // the terminating zero.
        ASSERT_LE(walked, outside.GetByteLength());
    }
}
