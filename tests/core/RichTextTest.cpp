/*
 * Compares the output of ParseMarkupText byte for byte with records assembled by hand. Text passes
 * through as it is, while font, img and other elements become binary records, each with a marker,
 * a header and a payload. The small builders produce the expected bytes for each record kind, and
 * Markup runs the parser and returns its raw bytes. Handlers in a global list may take an element
 * before it becomes tag records. Fixed tables cover known input, and a seeded generator feeds in
 * garbage.
 */
#include "core/RichText.h"

#include "core/NHashedString.h"
#include "core/NXml.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Takes the length from the string, because records contain zero bytes that would end a plain C
// string early.
std::string Bytes(const NString& s)
{
    return std::string(s.GetText(), static_cast<size_t>(s.GetByteLength()));
}

// Writes the low byte first, so 12 becomes 0C 00 00 00.
std::string Int32(uint32_t v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF), static_cast<char>((v >> 16) & 0xFF),
            static_cast<char>(v >> 24)};
}

// Record bytes written out by hand: marker, kind, 3 unused, payload size,
// glyph count, payload.
std::string Record(char kind, uint32_t glyphs, const std::string& payload)
{
    // The header takes 13 bytes: 1 marker, 1 kind, 3 unused, 4 payload size and 4 glyph count.
    return std::string("\x7F") + kind + std::string(3, '\0') + Int32(static_cast<uint32_t>(payload.size())) +
           Int32(glyphs) + payload;
}

// The payload is four channels and an end flag, so the whole record is 18 bytes. Its glyph count
// is 0 because a colour change shows nothing.
std::string Colour(uint8_t r, uint8_t g, uint8_t b, uint8_t a, bool ends)
{
    return Record(4, 0, {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), static_cast<char>(a),
                         static_cast<char>(ends ? 1 : 0)});
}

// An end record has the same colour bytes whatever colour it closes; the parser does not repeat
// the outer colour after it.
const std::string kEndColour = Colour(0, 0, 0, 255, true);

uint32_t Id(const char* name)
{
    return static_cast<uint32_t>(NHashedString::FromText(name).GetId());
}

// The payload is 12 bytes, 25 with the header. The glyph count is 1, so an image counts as one
// character of the display text.
std::string Image(uint32_t setId, uint32_t glyphId, bool noResolve)
{
    return Record(1, 1, Int32(setId) + Int32(glyphId) + std::string(1, noResolve ? 1 : 0) + std::string(3, '\0'));
}

// Opening and closing records differ only in the flag after the name's id.
std::string Tag(const char* name, bool closing)
{
    return Record(2, 0, Int32(Id(name)) + std::string(1, closing ? 1 : 0) + std::string(3, '\0'));
}

std::string Markup(const char* markup)
{
    return Bytes(ParseMarkupText(NString(markup)));
}

// Restores the global handler list a test fills.
class RichTextHandlers : public ::testing::Test
{
protected:
    void TearDown() override { gMarkupTagHandlers = NMarkupTagHandlerList(); }
};

// Returning true means the element is taken and the destination already holds its replacement.
// Returning false leaves it to the parser's own tag records.
bool WriteCustomTag(const NXmlElement* element, NString* destination, int32_t a, int32_t b, int32_t c)
{
    EXPECT_EQ(0, a + b + c);
    if (!element->mName.EqualsNoCase("custom"))
    {
        return false;
    }
    *destination += "[custom]";
    return true;
}
} // namespace

TEST(RichText, ConvertsEachElementKindToItsRecords)
{
    const uint32_t nullId = static_cast<uint32_t>(gNullNameId.GetId());
    const uint32_t emptyId = static_cast<uint32_t>(gEmptyNameId.GetId());
    // Colour digits are read in pairs, and a channel without a full pair stays 255: '#abc' sets
    // red to AB and nothing else. A pair that is not hex reads as 0, and a value without '#'
    // leaves white. Element names ignore case but attribute names do not, so COLOR is passed over.
    // In an img source, a missing glyph part gives the null id, while an empty part gives the
    // empty id.
    const struct
    {
        const char* markup;
        std::string expected;
    } cases[] = {
        {"plain \xC3\xA9 text\n\t ", "plain \xC3\xA9 text\n\t "},
        {"<font color='#00ff0080'>Hi</font>", Colour(0, 255, 0, 128, false) + "Hi" + kEndColour},
        {"<font>w</font>", Colour(255, 255, 255, 255, false) + "w" + kEndColour},
        {"<FONT COLOR=\"#ff0000\">r</FONT>", Colour(255, 255, 255, 255, false) + "r" + kEndColour},
        {"<font color=\"#ff0000\">r</font>", Colour(255, 0, 0, 255, false) + "r" + kEndColour},
        {"<font color='#abc'>s</font>", Colour(0xAB, 255, 255, 255, false) + "s" + kEndColour},
        {"<font color='#zz00'>z</font>", Colour(0, 0, 255, 255, false) + "z" + kEndColour},
        {"<font color='red'>n</font>", Colour(255, 255, 255, 255, false) + "n" + kEndColour},
        {"<font color='#ff0000'>a<font color='#0000ff'>b</font>c</font>",
         Colour(255, 0, 0, 255, false) + "a" + Colour(0, 0, 255, 255, false) + "b" + kEndColour + "c" + kEndColour},
        {"<img src='xbox:a'/>", Image(Id("xbox"), Id("a"), false)},
        {"<img src='ui:s_m:no'/>", Image(Id("ui"), Id("s_m"), true)},
        {"<IMG src='ui:s_m:NO'/>", Image(Id("ui"), Id("s_m"), true)},
        {"<img src='ui:s_m:yes'/>", Image(Id("ui"), Id("s_m"), false)},
        {"<img/>", Image(emptyId, nullId, false)},
        {"<img src='xbox'/>", Image(Id("xbox"), nullId, false)},
        {"<img src=':'/>", Image(emptyId, emptyId, false)},
        {"a<br/>b", "a\nb"},
        {"a<BR/>b", "a\nb"},
        {"<b>x</b>", Tag("b", false) + "x" + Tag("b", true)},
        {"<B>x</B>", Tag("b", false) + "x" + Tag("b", true)},
        {"<shake/>", Tag("shake", false) + Tag("shake", true)},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, Markup(c.markup)) << c.markup;
    }
}

TEST(RichText, ColourRunCountsOnlyItsText)
{
    const NString display = ParseMarkupText(NString("<font color='#00ff0080'>Hi</font>"));
    EXPECT_EQ(38, display.GetByteLength()); // 18 + 2 + 18
    EXPECT_EQ(2, display.GetCharCount());

    const NString prompt = ParseMarkupText(NString("Press <img src='xbox:a'/> to jump"));
    EXPECT_EQ(6 + 25 + 8, prompt.GetByteLength());
    EXPECT_EQ(6 + 1 + 8, prompt.GetCharCount());
}

TEST(RichText, MalformedMarkupNeverFails)
{
    // An element that is never closed still gets both tag records, but its text is dropped. The
    // marker literal is split in two because the 'a' of "after" would otherwise be read as another
    // hex digit.
    const struct
    {
        const char* markup;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"a</b>c", "a/b>c"},                 // a stray closing tag reads as text
        {"<b>never closed", Tag("b", false) + Tag("b", true)},
        {"x\x7F" "after", "x"},              // a stray record marker ends the text run
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, Markup(c.markup)) << c.markup;
    }
}

TEST_F(RichTextHandlers, AHandlerThatTakesAnElementReplacesItsTagRecords)
{
    // Once the handler takes the element, its inner text "ignored" is not written either.
    gMarkupTagHandlers.Add(&WriteCustomTag);
    EXPECT_EQ("([custom])", Markup("(<custom>ignored</custom>)"));
    // Declined elements still become tag records.
    EXPECT_EQ(Tag("i", false) + "x" + Tag("i", true), Markup("<i>x</i>"));
}

TEST(RichText, GarbageMarkupGivesAWellFormedString)
{
    // Includes the record marker and two record kinds, so that random text can resemble the start
    // of a record.
    const char alphabet[] = "<>/='\" \x7F\x01\x04imgsrcfontbr:#0f";
    uint32_t state = 777;
    for (int round = 0; round < 2000; ++round)
    {
        state = state * 1664525u + 1013904223u;
        const int length = static_cast<int>((state >> 16) % 64);
        std::string markup;
        for (int i = 0; i < length; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // The subtraction keeps the literal's closing zero out of the choice.
            markup += alphabet[(state >> 16) % (sizeof(alphabet) - 1)];
        }
        const NString display = ParseMarkupText(NString(markup.data(), length));
        // Every record in the result is whole: the bounded measure agrees.
        ASSERT_EQ(display.GetByteLength(), RichTextLength(display.GetText(), display.GetByteLength())) << markup;
        // Without a bound the measure must still step over whole records, since their zero bytes
        // are not the end of the text.
        ASSERT_EQ(display.GetByteLength(), RichTextLength(display.GetText())) << markup;
    }
}
