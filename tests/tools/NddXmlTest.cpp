/*
 * Checks the path from NDD-XML text to a node tree, to the compiled definition file and back to
 * text. The round trips fix what survives (order of children, value bytes) and what is normalised
 * (white space, comments, attribute order, case of names). The other tests fix what is refused on
 * each side: text the parser rejects with file name and line, damaged binary files, and trees the
 * writer cannot spell. Names are compared as hashed ids, so the order of attributes follows the
 * ids and not the text.
 */
#include "tools/NddXml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

// Only a view, so the string has to outlive the span. The length goes with it, which lets NUL
// bytes inside the text reach the parser.
std::span<const uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// NDD-XML -> definition file -> NDD-XML, as the compiler and the dumper do it.
std::string RoundTrip(const std::string& source)
{
    // Goes through the compiled bytes rather than straight from tree to text, so the binary form
    // has to carry everything the dump shows.
    std::vector<uint8_t> compiled;
    std::string error;
    EXPECT_TRUE(CompileNddXml(Bytes(source), "RoundTrip.ndd.xml", compiled, error)) << error;
    NDefNode root;
    EXPECT_TRUE(ParseNddFile(compiled, root, error)) << error;
    std::string text;
    EXPECT_TRUE(WriteNddXml(root, text, error)) << error;
    return text;
}

std::string Refusal(const std::string& source)
{
    NDefNode root;
    std::string error;
    // The input is cut to 80 characters in the failure message because some cases are more than a
    // thousand bytes long.
    EXPECT_FALSE(ParseNddXml(Bytes(source), "Bad.ndd.xml", root, error)) << source.substr(0, 80);
    return error;
}

} // namespace

TEST(NddXml, RoundTripKeepsNodesChildrenInOrderAndValueBytes)
{
    // Mixes a byte order mark, a tab, a CRLF and comments, none of which reach the dump. The value
    // holding double quotes must come back in single quotes, as it could not stand between double
    // ones. The last letter of the Utf8 value is written as \x65 because a plain e would be read
    // as part of the hex escape before it.
    const std::string source = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
                               "<!-- comments and the declaration are dropped -->\n"
                               "<Root>\n"
                               "\t<Event Name=\"first\"/>\n"
                               "  <Event Name=\"second\">\r\n"
                               "    <Action Text='set \"quoted\" &amp; kept'/>\n"
                               "    <!-- between children -->\n"
                               "    <Action Text=\"data Count ge 3\"/>\n"
                               "  </Event>\n"
                               "  <Event Name=\"\" Path=\"a/b\\c\" Utf8=\"Gr\xC3\xBC\xC3\x9F\x65\"/>\n"
                               "</Root>\n";
    const std::string expected = "<Root>\n"
                                 "  <Event Name=\"first\"/>\n"
                                 "  <Event Name=\"second\">\n"
                                 "    <Action Text='set \"quoted\" &amp; kept'/>\n"
                                 "    <Action Text=\"data Count ge 3\"/>\n"
                                 "  </Event>\n"
                                 "  <Event Name=\"\" Path=\"a/b\\c\" Utf8=\"Gr\xC3\xBC\xC3\x9F\x65\"/>\n"
                                 "</Root>\n";
    // Attribute order of the expected text assumes ascending ids; check that.
    ASSERT_LT(Name("Name"), Name("Path"));
    ASSERT_LT(Name("Path"), Name("Utf8"));

    const std::string dumped = RoundTrip(source);
    EXPECT_EQ(dumped, expected);
    // The dump is itself valid input, and a second trip must not change it.
    EXPECT_EQ(RoundTrip(dumped), expected);

    NDefNode root;
    std::string error;
    ASSERT_TRUE(ParseNddXml(Bytes(source), "RoundTrip.ndd.xml", root, error)) << error;
    EXPECT_EQ(root.GetName(), Name("Root"));
    ASSERT_EQ(root.GetChildCount(), 3u);
    const NDefNode& second = root.FindChild(1, Name("Event"));
    EXPECT_STREQ(second.GetAttribute(Name("Name")).GetText(), "second");
    ASSERT_EQ(second.GetChildCount(), 2u);
    EXPECT_STREQ(second.GetChild(1).GetAttribute(Name("Text")).GetText(), "data Count ge 3");
}

TEST(NddXml, AttributesComeOutInIdOrder)
{
    // Written in descending id order; they return ascending.
    const char* first = "RoundTripOrderAlpha";
    const char* second = "RoundTripOrderBeta";
    // Which name has the lower id is not known beforehand, so the two are swapped if needed to
    // give first the higher one; the source then lists them in the wrong order on purpose.
    if (Name(first) < Name(second))
        std::swap(first, second);
    const std::string source = std::string("<R><N ") + first + "=\"1\" " + second + "=\"2\"/></R>";
    const std::string expected = std::string("<R>\n  <N ") + second + "=\"2\" " + first + "=\"1\"/>\n</R>\n";
    EXPECT_EQ(RoundTrip(source), expected);
}

TEST(NddXml, NamesDifferingInCaseShareTheFirstSpelling)
{
    // These names occur in no other test here. The first spelling met decides what is written, so
    // an earlier use in another case could change the result.
    const std::string source = "<CaseRoot>"
                               "<CaseVariantItem CaseVariantKey=\"Value\"/>"
                               "<CASEVARIANTITEM CASEVARIANTKEY=\"VALUE\"/>"
                               "<casevariantitem casevariantkey=\"value\"/>"
                               "</CaseRoot>";
    // Every spelling maps to the id of the first one met; values keep their case.
    EXPECT_EQ(RoundTrip(source), "<CaseRoot>\n"
                                 "  <CaseVariantItem CaseVariantKey=\"Value\"/>\n"
                                 "  <CaseVariantItem CaseVariantKey=\"VALUE\"/>\n"
                                 "  <CaseVariantItem CaseVariantKey=\"value\"/>\n"
                                 "</CaseRoot>\n");
}

TEST(NddXml, CompiledFileHasHeaderAndReadsBackLikeTheEngine)
{
    const std::string longValue(NDefNode::kMaxStringBytes, 'v');
    const std::string source = "<R><A v=\"" + longValue + "\"/><B/></R>";
    std::vector<uint8_t> compiled;
    std::string error;
    ASSERT_TRUE(CompileNddXml(Bytes(source), "Long.ndd.xml", compiled, error)) << error;
    ASSERT_GE(compiled.size(), 8u);
    // The length 8 is given because the text contains NUL bytes, at which a plain literal would
    // end.
    EXPECT_EQ(std::string(compiled.begin(), compiled.begin() + 8), std::string(".ndd\x01\0\0\0", 8));

    NDefNode root;
    // ReadBinary starts behind the header and moves offset forward; ending exactly at the file
    // size shows that the root used up every byte.
    size_t offset = NDefNode::kFileHeaderBytes;
    ASSERT_TRUE(root.ReadBinary(compiled, offset));
    EXPECT_EQ(offset, compiled.size());
    EXPECT_EQ(root.GetChild(0).GetAttribute(Name("v")).GetByteLength(), 1023);
}

TEST(NddXml, DefinitionFileReaderRefusesDamage)
{
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(CompileNddXml(Bytes("<R><A b=\"c\"/></R>"), "Good.ndd.xml", good, error)) << error;

    // Three kinds of damage are made from one good file: 5 bytes are less than the header, a
    // missing last byte breaks the tree, and an added byte is left over once the root has been
    // read.
    std::vector<uint8_t> trailing = good;
    trailing.push_back(0);
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 5), "shorter than the 8-byte header"},
        {"cut", std::vector<uint8_t>(good.begin(), good.end() - 1), "damaged at offset"},
        {"trailing", trailing, "1 bytes follow the root node"},
    };
    for (const auto& c : cases)
    {
        NDefNode root;
        EXPECT_FALSE(ParseNddFile(c.bytes, root, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(NddXml, RefusesWhatTheEngineWouldMisread)
{
    const std::string big(NDefNode::kMaxStringBytes + 1, 'x');
    // Built as a string of length 1, since a NUL inside a literal would end the text when it is
    // appended.
    const std::string nul(1, '\0');
    // The loops run kNddMaxNesting + 2 times, one more than in DeepestAllowedNestingCompiles, and
    // the R element around them adds a further level.
    std::string deep;
    for (uint32_t i = 0; i <= kNddMaxNesting + 1; ++i)
        deep += "<D>";
    for (uint32_t i = 0; i <= kNddMaxNesting + 1; ++i)
        deep += "</D>";

    const struct
    {
        std::string source;
        std::string message; // follows "Bad.ndd.xml:"
    } cases[] = {
        {"<R>\n<A v=\"" + big + "\"/></R>", "2: <A>: the value of attribute \"v\" is 1024 bytes long"},
        {"<R>\n<" + big + "/></R>", "2: <" + big.substr(0, 64) + ">: the element name is 1024"},
        {"<R>\n<A " + big + "=\"1\"/></R>", "2: <A>: attribute name \"" + big.substr(0, 32) + "...\" is 1024"},
        {"<R>\n<A v=\"a" + nul + "b\"/></R>", "2: <A>: NUL byte in the value of attribute \"v\""},
        {"<R>\n<A v=\"a\x7f\"/></R>", "2: <A>: 0x7F byte in the value of attribute \"v\""},
        {"<R>\n" + nul + "<A/></R>", "2: <R>: NUL byte in text"},
        {"<R>\n<A\x7f/></R>", "2: <A>: 0x7F byte in a tag"},
        {"<R>\n<!-- \x7f -->\n</R>", "2: <R>: 0x7F byte in a comment"},
        {"<R>\n  <A>&#0;</A></R>", "2: <A>: text content"},
        {"<R>\n  text\n</R>", "2: <R>: text content"},
        {"hello\n<R/>", "1: text outside the root element"},
        {"<R/>\n<S/>", "2: <S>: a second root element"},
        {"<R>\n<A v=1/></R>", "2: <A>: the value of attribute \"v\" is not quoted"},
        {"<R>\n<A v/></R>", "2: <A>: attribute \"v\" has no value"},
        {"<R>\n<A v=\"1\" V=\"2\"/></R>", "2: <A>: attribute \"V\" is given twice"},
        {"<R>\n<A v=\"1\"w=\"2\"/></R>", "2: <A>: attributes must be separated by white space"},
        {"<R>\n<A v=\"a<b\"/></R>", "2: <A>: the value of attribute \"v\" holds '<'"},
        {"<R>\n<A v=\"x >= 10\"/></R>", "2: <A>: the value of attribute \"v\" holds '>'"},
        {"<R>\n<A v=\"open/></R>", "2: <A>: the value of attribute \"v\" holds '>'"},
        {"<R>\n<A v='open/></R>", "2: <A>: the value of attribute \"v\" holds '>'"},
        {"<R>\n<A v='open", "2: <A>: the value of attribute \"v\" has no closing quote"},
        {"<R>\n<!-- a > b -->\n</R>", "2: <R>: a comment holds '>'"},
        {"<R>\n<!-- open", "2: <R>: comment without its end"},
        {"<R>\n<A/ ></R>", "2: <A>: '/' must be followed directly by '>'"},
        {"<R>\n<A>\n</R>", "3: <A>: closing tag </R> does not match"},
        {"<R>\n</A>", "2: <R>: closing tag </A> does not match"},
        {"</R>", "1: closing tag </R> without an open element"},
        {"<R>\n<A>", "2: <A>: not closed at the end of the file"},
        {"<R>\n< A/></R>", "2: <R>: '<' is not followed by an element name"},
        {"<!DOCTYPE R>\n<R/>", "1: only comments may start with \"<!\""},
        {"<R>\n<![CDATA[x]]></R>", "2: <R>: only comments may start with \"<!\""},
        {"<R>\n<?pi?></R>", "2: <R>: \"<?\" may only stand before the root element"},
        {"", "1: no root element"},
        {" \n\t", "2: no root element"},
        {"<R>\n" + deep + "</R>", "2: <D>: nested deeper than 254 levels"},
        {"<R>\n<A-></A->\n</R>", "2: <A->: write a blank between '-' and '>'"},
    };
    for (const auto& c : cases)
    {
        const std::string error = Refusal(c.source);
        // Found at 0 means that the error begins with the message; what follows is left open. The
        // names v and V clash in one case because names ignore case.
        EXPECT_EQ(error.find("Bad.ndd.xml:" + c.message), 0u)
            << "input: " << c.source.substr(0, 60) << "\nerror: " << error.substr(0, 200);
    }
}

TEST(NddXml, NameEndingInADashIsWrittenSoItReadsBack)
{
    // The start tag needs a blank between '-' and '>' because the reader refuses the two together
    // there; in the empty element the slash already parts them, and the closing tag is written
    // without one.
    EXPECT_EQ(RoundTrip("<R><Dash- ><In-/></Dash-></R>"), "<R>\n  <Dash- >\n    <In-/>\n  </Dash->\n</R>\n");
}

TEST(NddXml, DeepestAllowedNestingCompiles)
{
    std::string source;
    // Makes kNddMaxNesting + 1 elements: the root and kNddMaxNesting levels below it.
    for (uint32_t i = 0; i <= kNddMaxNesting; ++i)
        source += "<D>";
    for (uint32_t i = 0; i <= kNddMaxNesting; ++i)
        source += "</D>";
    std::vector<uint8_t> compiled;
    std::string error;
    EXPECT_TRUE(CompileNddXml(Bytes(source), "Deep.ndd.xml", compiled, error)) << error;
}

TEST(NddXml, WriterRefusesTreesItCannotSpell)
{
    // Each case spoils one part of a child node built by hand. A value with both kinds of quote
    // leaves none to enclose it, and '>' in a value is refused just as the parser refuses it.
    const struct
    {
        const char* name;
        const char* key;
        const char* value;
        const char* message;
    } cases[] = {
        {"Two Words", "k", "v", "node name \"Two Words\" cannot be written"},
        {"", "k", "v", "node name \"\" cannot be written"},
        {"Node", "a=b", "v", "<Node>: attribute name \"a=b\" cannot be written"},
        {"Node", "k", "both \" and '", "<Node>: the value of attribute \"k\" holds"},
        {"Node", "k", "x > 1", "<Node>: the value of attribute \"k\" holds"},
    };
    for (const auto& c : cases)
    {
        NDefNode root;
        root.SetName(Name("WriterRoot"));
        NDefNode child;
        child.SetName(Name(c.name));
        child.SetAttribute(Name(c.key), c.value);
        root.AddChild(child);
        // Filled beforehand to show that a failed write empties text instead of leaving old
        // content.
        std::string text = "stale";
        std::string error;
        EXPECT_FALSE(WriteNddXml(root, text, error)) << c.message;
        EXPECT_EQ(error.find(c.message), 0u) << error;
        EXPECT_TRUE(text.empty());
    }
}

TEST(NddXml, DefNodesEqualComparesWholeTrees)
{
    NDefNode a;
    a.SetName(Name("EqualRoot"));
    NDefNode child;
    child.SetName(Name("EqualChild"));
    child.SetAttribute(Name("k"), "v");
    a.AddChild(child);
    // The copy must be deep: if b shared its child with a, the edits below would change both and
    // the trees would still compare equal.
    NDefNode b = a;
    EXPECT_TRUE(DefNodesEqual(a, b));

    b.GetChild(0).SetAttribute(Name("k"), "w");
    EXPECT_FALSE(DefNodesEqual(a, b));
    // Setting b back before the next change lets each check see a single difference: a changed
    // value, an extra attribute, an extra child.
    b = a;
    b.GetChild(0).SetAttribute(Name("k2"), "v");
    EXPECT_FALSE(DefNodesEqual(a, b));
    b = a;
    b.AddChild(child);
    EXPECT_FALSE(DefNodesEqual(a, b));
}
