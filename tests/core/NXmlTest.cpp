#include "core/NXml.h"
#include "tests/support/SanitizerAllocationHooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace
{
// Compact picture of a node list: text as "…", elements as <name a=v> with
// their children in brackets.
std::string Describe(const NArray<NXmlNode*>& nodes)
{
    std::string out;
    for (NXmlNode* node : nodes)
    {
        if (!out.empty())
            out += ' ';
        if (NXmlText* text = node->AsText())
        {
            out += '"';
            out += text->mText.GetText();
            out += '"';
            continue;
        }
        NXmlElement* element = node->AsElement();
        out += '<';
        out += element->mName.GetText();
        for (const NXmlAttribute* attribute : element->mAttributes)
        {
            out += ' ';
            out += attribute->mName.GetText();
            out += '=';
            out += attribute->mValue.GetText();
        }
        out += '>';
        if (element->mChildren.GetCount() > 0)
            out += '[' + Describe(element->mChildren) + ']';
    }
    return out;
}

// Parses exactly the bytes of text from a buffer of their size, with no zero
// byte after them, so any read past the end shows under the sanitizers.
std::string ParseExact(const std::string& text)
{
    std::unique_ptr<char[]> bytes(new char[text.size()]);
    std::memcpy(bytes.get(), text.data(), text.size());
    NArray<NXmlNode*> nodes;
    XmlParseSource(nodes, NXmlSource{bytes.get(), static_cast<int32_t>(text.size())});
    std::string described = Describe(nodes);
    XmlDeleteNodes(nodes);
    return described;
}

#ifdef VELK_COUNT_ALLOCATIONS
// Allocations that parsing text and deleting its nodes leaves unfreed.
int64_t UnfreedByParse(const std::string& text)
{
    return AllocationsLeftBy([&] {
        NArray<NXmlNode*> nodes;
        XmlParseSource(nodes, NXmlSource{text.data(), static_cast<int32_t>(text.size())});
        XmlDeleteNodes(nodes);
    });
}
#endif

struct XmlCase
{
    const char* text;
    const char* tree;
};

const XmlCase kCases[] = {
    // Text, a self-closed element with an attribute, text.
    {"a<b x='1'/>c", "\"a\" <b x=1> \"c\""},
    {"<p>x<q>y</q>z</p>", "<p>[\"x\" <q>[\"y\"] \"z\"]"},
    // The inner closing tag does not close the outer element.
    {"<a><a>x</a></a>", "<a>[<a>[\"x\"]]"},
    {"a<!-- note -->b", "\"a\" \"b\""},
    {"<?xml version=\"1.0\"?><r/>", "<r>"},
    {"<e a='1' b=\"1\" c=1 d/>", "<e a=1 b=1 c=1 d=>"},
    // Names compare with case: 'b' does not close 'B', and the rest is lost.
    {"<B>x</b>tail", "<B>"},
    {"<e v=\"&amp;\"/>", "<e v=&amp;>"},
    // A missing closing tag swallows the rest of the range.
    {"<a>more text", "<a>"},
    {"x<a>y</a>z", "\"x\" <a>[\"y\"] \"z\""},
    // A stray closing tag is read as text from after its '<'.
    {"</b>", "\"/b>\""},
    {"< b >x</b>", "<b>[\"x\"]"},
    {"a<!-- never closed", "\"a\""},
    {"<e v=\"abc/>", "<e v=abc/>>"},
    {"<a/> \n<b/>", "<a> \" \n\" <b>"},
    // A comment ends at its first '>'; the rest is text.
    {"<!-- a > b -->", "\" b -->\""},
    {"<a><b/>x</a>", "<a>[<b> \"x\"]"},
    {"<a></a>after", "<a> \"after\""},
    // An empty attribute name ends the list (its value is dropped).
    {"<e ='x' y='1'/>", "<e>"},
    // A declaration in content counts as an opening tag; a comment does not.
    {"<a><?pi?>x</a>", "<a>"},
    {"<a><!-- c -->x</a>", "<a>[\"x\"]"},
    // Every closing tag counts, whatever its name.
    {"<a></c></a>", "<a>"},
    {"<a x = \"1 2\" y=\"\"></a>", "<a x=1 2 y=>"},
    {"<techniques><technique name=\"Glow\"><pass name=\"P0\"/><pass name=\"P1\"/></technique></techniques>",
     "<techniques>[<technique name=Glow>[<pass name=P0> <pass name=P1>]]"},
    {"", ""},
    {"<", ""},
    {"<>", "\">\""},
    {"<a", "<a>"},
    {"<a b='", "<a b=>"},
    // Record markers never enter a node: they are dropped from texts, names and values.
    {"a\x7F" "b<e\x7F v='c\x7F" "d' w=\x7F" "1/>", "\"ab\" <e v=cd w=1>"},
    // The search for a closing tag steps over the elements of its level.
    {"<a><b></b><b/><b>y</b>z</a>", "<a>[<b> <b> <b>[\"y\"] \"z\"]"},
    // Stray closing tags take the depth below 0, so the closing tag is found
    // inside a later element's level.
    {"<a></x></x><b><c></a></c></b></a>t", "<a>[\"/x>\" \"/x>\" <b>] \"/c>\" \"/b>\" \"/a>t\""},
    // For the search a tag ends at its first '>', quoted or not.
    {"<a><b x=\">\"><c/></b><d/></a>", "<a>[<b x=>>[<c>] <d>]"},
    {"<a><b x=\"></b>\"></b></a>", "<a>"},
    // A tag without its '>' ends the search at the end of the text.
    {"<<><", "<<>"},
};

TEST(NXml, ParsesTableOfDocuments)
{
    for (const XmlCase& test : kCases)
    {
        NArray<NXmlNode*> nodes;
        XmlParseSource(nodes, NXmlSource{test.text, static_cast<int32_t>(std::strlen(test.text))});
        EXPECT_EQ(Describe(nodes), test.tree) << "text: " << test.text;
        XmlDeleteNodes(nodes);
        EXPECT_EQ(gXmlSourceStack.GetCount(), 0u);
    }
}

TEST(NXml, NeverReadsPastTheBuffer)
{
    const std::string document =
        "<?xml?><root a='1' b=\"two\" c=3><!-- c --><x>t<y z='q'/>u</x>text<w/></root>tail";
    for (size_t length = 0; length <= document.size(); ++length)
        ParseExact(document.substr(0, length));
    EXPECT_EQ(ParseExact(document), "<root a=1 b=two c=3>[<x>[\"t\" <y z=q> \"u\"] \"text\" <w>] \"tail\"");
    EXPECT_EQ(ParseExact("<e v=\"open"), "<e v=open>");
}

TEST(NXml, StopsAtZeroByteInsideTheRange)
{
    const char bytes[] = {'a', '\0', '<', 'b', '/', '>'};
    NArray<NXmlNode*> nodes;
    XmlParseSource(nodes, NXmlSource{bytes, static_cast<int32_t>(sizeof(bytes))});
    EXPECT_EQ(Describe(nodes), "\"a\"");
    XmlDeleteNodes(nodes);
}

TEST(NXml, BoundsNestingDepth)
{
    std::string document;
    const int levels = 1000;
    for (int i = 0; i < levels; ++i)
        document += "<a>";
    document += "x";
    for (int i = 0; i < levels; ++i)
        document += "</a>";

    NArray<NXmlNode*> nodes;
    XmlParseSource(nodes, NXmlSource{document.data(), static_cast<int32_t>(document.size())});
    ASSERT_EQ(nodes.GetCount(), 1u);
    uint32_t depth = 0;
    for (NXmlNode* node = nodes[0]; node; ++depth)
    {
        NXmlElement* element = node->AsElement();
        ASSERT_NE(element, nullptr);
        node = element->mChildren.GetCount() > 0 ? element->mChildren[0] : nullptr;
    }
    // Each element's content is one more range on the stack, the whole
    // document being the first.
    EXPECT_EQ(depth, kXmlMaxDepth);
    EXPECT_EQ(gXmlSourceStack.GetCount(), 0u);
    XmlDeleteNodes(nodes);
}

// A definition dump as the dumper writes it, each level indented by two
// blanks, with a self-closed sibling, a comment or an attribute value holding
// '>' at some levels: the tree the reader makes of it, level by level.
TEST(NXml, ReadsADeepDumpLevelByLevel)
{
    constexpr int kLevels = 250; // within kXmlMaxDepth
    std::string document;
    std::string tree;
    std::function<void(int)> level = [&](int depth) {
        const std::string inner = "\n" + std::string(2 * (depth + 1), ' ');
        const std::string outer = "\n" + std::string(2 * depth, ' ');
        if (depth == kLevels)
        {
            document += "<Leaf/>";
            tree += "<Leaf>";
            return;
        }
        const std::string name = "level" + std::to_string(depth);
        const bool note = depth % 7 == 3;
        document += "<Node name=\"" + name + "\"" + (note ? " note='a>b'" : "") + ">" + inner;
        tree += "<Node name=" + name + (note ? " note=a>b" : "") + ">[\"" + inner + "\" ";
        if (depth % 5 == 1)
        {
            document += "<Mark/>" + inner;
            tree += "<Mark> \"" + inner + "\" ";
        }
        if (depth % 11 == 2)
        {
            document += "<!-- " + name + " -->" + inner;
            tree += "\"" + inner + "\" ";
        }
        level(depth + 1);
        document += outer + "</Node>";
        tree += " \"" + outer + "\"]";
    };
    level(0);
    document += "\n";
    tree += " \"\n\"";
    EXPECT_EQ(ParseExact(document), tree);
    EXPECT_EQ(gXmlSourceStack.GetCount(), 0u);
}

// The fuzzer scans the whole heap for leaks after every input that leaves
// more allocations than it freed. Each element's content is a range on the
// source stack, which keeps its storage: a parse frees all it allocates,
// whatever was parsed before it.
TEST(NXml, ParseFreesAllItAllocates)
{
#ifndef VELK_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted through AddressSanitizer's hooks";
#else
    const auto nested = [](int levels) {
        std::string text = "x";
        for (int i = 0; i < levels; ++i)
            text = "<a>" + text + "</a>";
        return text;
    };
    (void)UnfreedByParse(nested(16)); // the stack's room for this test
    for (const std::string& text : {nested(1), nested(2), nested(1), std::string("text"), nested(3), nested(2)})
        EXPECT_EQ(UnfreedByParse(text), 0) << text;
#endif
}

TEST(NXml, ParseNodesReportsBytesConsumedFromRangeStart)
{
    const char* text = "ab<c/>";
    XmlPushSource(NXmlSource{text, 6});
    const char* cursor = text + 2;
    NArray<NXmlNode*> nodes;
    EXPECT_EQ(XmlParseNodes(nodes, cursor), 6);
    EXPECT_EQ(cursor, text + 6);
    EXPECT_EQ(Describe(nodes), "<c>");
    XmlPopSource();
    XmlDeleteNodes(nodes);

    // Without a range there is nothing to parse.
    EXPECT_EQ(XmlParseNodes(nodes, cursor), 0);
    EXPECT_EQ(nodes.GetCount(), 0u);
    XmlPopSource(); // harmless on an empty stack
    EXPECT_EQ(gXmlSourceStack.GetCount(), 0u);
}

TEST(NXml, NodesAnswerTheirType)
{
    const char* text = "t<e/>";
    NArray<NXmlNode*> nodes;
    XmlParseSource(nodes, NXmlSource{text, 5});
    ASSERT_EQ(nodes.GetCount(), 2u);
    EXPECT_EQ(nodes[0]->GetType(), NXmlNode::kTypeText);
    EXPECT_EQ(nodes[0]->AsElement(), nullptr);
    EXPECT_EQ(nodes[0]->AsText(), nodes[0]);
    EXPECT_EQ(nodes[1]->GetType(), NXmlNode::kTypeElement);
    EXPECT_EQ(nodes[1]->AsText(), nullptr);
    EXPECT_EQ(nodes[1]->AsElement(), nodes[1]);
    XmlDeleteNodes(nodes);
}

TEST(NXml, GetAttributeFindsFirstExactName)
{
    const char* text = "<img src='a:b' SRC='upper' src='second' empty/>";
    NArray<NXmlNode*> nodes;
    XmlParseSource(nodes, NXmlSource{text, static_cast<int32_t>(std::strlen(text))});
    ASSERT_EQ(nodes.GetCount(), 1u);
    const NXmlElement* element = nodes[0]->AsElement();

    NString value("unchanged");
    EXPECT_TRUE(element->GetAttribute("src", value));
    EXPECT_TRUE(value == "a:b");
    EXPECT_TRUE(element->GetAttribute("SRC", value));
    EXPECT_TRUE(value == "upper");
    EXPECT_TRUE(element->GetAttribute("empty", value));
    EXPECT_TRUE(value == "");

    value = "unchanged";
    EXPECT_FALSE(element->GetAttribute("Src", value));
    EXPECT_FALSE(element->GetAttribute("alt", value));
    EXPECT_TRUE(value == "unchanged");
    XmlDeleteNodes(nodes);
}
} // namespace
