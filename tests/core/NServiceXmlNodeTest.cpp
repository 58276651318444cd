/*
 * Checks that service XML nodes copy by value and that the lenient reader builds the expected tree
 * from raw text. The node tests build their trees by hand or with MakeReply, while the reader
 * tests run ParseContent on a fresh root and look at the result through Child and Key. Lookups of
 * a missing name give an empty node or string, so chained lookups need no checks between their
 * steps.
 */
#include "core/NServiceXmlNode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

// <reply status="ok"><quillet key="k1"><quil_action>go</quil_action></quillet></reply>
NServiceXmlNode MakeReply()
{
    NServiceXmlNode reply;
    reply.GetAttributes().Set(NString("status"), NString("ok"));
    // FindOrInsert returns a reference into the child map, so the attribute and the nested child
    // set through it land in reply itself.
    NServiceXmlNode& quillet = reply.GetChildren().FindOrInsert(NString("quillet"));
    quillet.GetAttributes().Set(NString("key"), NString("k1"));
    quillet.GetChildren().FindOrInsert(NString("quil_action")).GetText() = "go";
    return reply;
}

} // namespace

TEST(NServiceXmlNode, CopyIsDeepAndIndependent)
{
    NServiceXmlNode source = MakeReply();
    NServiceXmlNode copy;
    // The old text and a child that the source lacks show that assignment replaces the previous
    // content instead of merging into it.
    copy.GetText() = "stale";
    copy.GetChildren().FindOrInsert(NString("old"));
    copy = source;

    EXPECT_FALSE(copy.GetChildren().Contains(NString("old")));
    EXPECT_TRUE(copy.GetText().IsEmpty());
    const NServiceXmlNode& quillet = copy.GetChildren().Find(NString("quillet"));
    EXPECT_EQ(quillet.GetAttributes().Find(NString("key")), "k1");
    EXPECT_EQ(quillet.GetChildren().Find(NString("quil_action")).GetText(), "go");

    // Changing the copy must leave the source with its child and that child's own child, which
    // would fail if any level were shared.
    copy.GetChildren().Clear();
    copy.GetAttributes().Set(NString("status"), NString("changed"));
    EXPECT_EQ(source.GetChildren().GetCount(), 1u);
    EXPECT_EQ(source.GetChildren().Find(NString("quillet")).GetChildren().GetCount(), 1u);
    EXPECT_EQ(source.GetAttributes().Find(NString("status")), "ok");
}

TEST(NServiceXmlNode, LaterChildWithTheSameNameReplacesTheEarlier)
{
    NServiceXmlNode reply;
    NServiceXmlNode first;
    first.GetText() = "first";
    // This attribute tells replacing from merging: a merge would leave one attribute on the item
    // instead of none.
    first.GetAttributes().Set(NString("only_first"), NString("1"));
    NServiceXmlNode second;
    second.GetText() = "second";
    reply.GetChildren().Set(NString("item"), first);
    reply.GetChildren().Set(NString("item"), second);
    ASSERT_EQ(reply.GetChildren().GetCount(), 1u);
    const NServiceXmlNode& item = reply.GetChildren().Find(NString("item"));
    EXPECT_EQ(item.GetText(), "second");
    EXPECT_EQ(item.GetAttributes().GetCount(), 0u);
}

TEST(NServiceXmlNode, MissingChildrenReadAsOneSharedEmptyNode)
{
    const NServiceXmlNode reply = MakeReply();
    const NServiceXmlNode& missing = reply.GetChildren().Find(NString("nothing"));
    EXPECT_EQ(missing.GetChildren().GetCount(), 0u);
    EXPECT_TRUE(missing.GetAttributes().Find(NString("key")).IsEmpty());
    // The second lookup starts from a child of the missing node, so the empty node has to answer
    // lookups at any further depth too.
    EXPECT_TRUE(missing.GetChildren().Find(NString("quil_action")).GetText().IsEmpty());
}

TEST(NServiceXmlNode, AssigningANodeFromItsOwnSubtree)
{
    NServiceXmlNode reply = MakeReply();
    // The right-hand side lives inside reply's own child map, so its content must be taken before
    // the old children are released.
    reply = reply.GetChildren().Find(NString("quillet"));
    EXPECT_EQ(reply.GetAttributes().Find(NString("key")), "k1");
    EXPECT_EQ(reply.GetChildren().Find(NString("quil_action")).GetText(), "go");
    const NServiceXmlNode& self = reply;
    reply = self;
    EXPECT_EQ(reply.GetChildren().GetCount(), 1u);
}

namespace
{
// Returns whatever tree was built even when ParseContent reports false, so callers can examine a
// partial result. The flag is written only when complete is not null.
NServiceXmlNode Parse(const char* text, bool* complete = nullptr)
{
    NServiceXmlNode root;
    const char* cursor = text;
    const bool whole = NServiceXmlNode::ParseContent(cursor, root, true);
    if (complete)
        *complete = whole;
    return root;
}

// The reference points into the parent's child map, so it is valid only as long as the parent
// lives.
const NServiceXmlNode& Child(const NServiceXmlNode& node, const char* name)
{
    return node.GetChildren().Find(NString(name));
}

// A missing element, a missing attribute and an empty value all give "", so an expected "" does
// not tell which of them occurred.
std::string Key(const NServiceXmlNode& root)
{
    return Child(Child(root, "quillet"), "quil_action").GetAttributes().Find(NString("key")).GetText();
}
} // namespace

TEST(NServiceXmlReader, HandshakeKeyCases)
{
    const std::pair<const char*, const char*> cases[] = {
        {"<?xml version=\"1.0\"?><quillet><quil_action key=\"K1\"></quil_action></quillet>", "K1"},
        // A line break at the top level ends the document.
        {"<?xml version=\"1.0\"?>\n<quillet><quil_action key=\"K1\"/></quillet>", ""},
        {"<quillet><quil_action key='K2'/></quillet>", "K2"},
        {"<!-- note --><quillet>\n  <quil_action  key = \"K3\" other=x />\n</quillet>", "K3"},
        {"<quillet><quil_action key=K4/></quillet>", "K4"},
        {"<quillet><quil_action key=\"\"/></quillet>", ""},
        {"<quillet><quil_action key/></quillet>", ""},
        {"<quillet><quil_action key=\"1\" key=\"2\"/></quillet>", "2"},
    };
    for (const auto& [text, key] : cases)
        EXPECT_EQ(Key(Parse(text)), key) << text;
}

TEST(NServiceXmlReader, TextIsTheLastRun)
{
    const NServiceXmlNode root = Parse("<a>first <b>inner</b>\n  </a><c>kept</c>");
    // The white space after the inner element is the last run and replaces "first ", which leaves
    // the text empty.
    EXPECT_TRUE(Child(root, "a").GetText().IsEmpty());
    EXPECT_STREQ(Child(Child(root, "a"), "b").GetText().GetText(), "inner");
    EXPECT_STREQ(Child(root, "c").GetText().GetText(), "kept");
}

TEST(NServiceXmlReader, AnyClosingTagEndsTheElement)
{
    // Names of closing tags are not matched: the first one closes b although it says a, so c
    // becomes a child of a, and the last tag closes a.
    const NServiceXmlNode root = Parse("<a><b>x</a><c/></b>");
    EXPECT_TRUE(Child(Child(root, "a"), "b").GetChildren().GetCount() == 0);
    EXPECT_TRUE(Child(root, "a").GetChildren().Contains(NString("c")));
}

TEST(NServiceXmlReader, UnterminatedTextStopsAtItsEnd)
{
    const char* cases[] = {"<a key=\"open", "<a key='x' ", "<a", "<", "<!-- open", "<a><b", "</", "< >", "<<<"};
    for (const char* text : cases)
    {
        // An exact copy: reading past its zero would be caught by the sanitizers.
        std::vector<char> copy(text, text + strlen(text) + 1);
        NServiceXmlNode root;
        const char* cursor = copy.data();
        NServiceXmlNode::ParseContent(cursor, root, true);
        // The terminating zero is the last byte, at size() - 1; the cursor may stop on it but not
        // move past it.
        EXPECT_LE(cursor, copy.data() + copy.size() - 1) << text;
    }
    // The temporary root lives until the end of this statement, which keeps the chained references
    // valid.
    EXPECT_STREQ(Child(Parse("<a key=\"open"), "a").GetAttributes().Find(NString("key")).GetText(), "open");
}

TEST(NServiceXmlReader, NestingAndSizeAreBounded)
{
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<d>";
    bool complete = true;
    const NServiceXmlNode root = Parse(deep.c_str(), &complete);
    EXPECT_FALSE(complete);
    int depth = 0;
    // Follows the single chain of d nodes down to the one without children. The count shows that
    // the tree is cut at the limit rather than thrown away as a whole.
    for (const NServiceXmlNode* node = &root; node->GetChildren().GetCount() > 0; node = &Child(*node, "d"))
        ++depth;
    EXPECT_EQ(depth, NServiceXmlNode::kMaxDepth);

    std::string wide = "<r>";
    // Each element has its own name so that none replaces an earlier one, and ten above the limit
    // is enough to cross it.
    for (int i = 0; i < NServiceXmlNode::kMaxElements + 10; ++i)
        wide += "<e" + std::to_string(i) + "/>";
    wide += "</r>";
    Parse(wide.c_str(), &complete);
    EXPECT_FALSE(complete);
    Parse("<quillet><a/><b>t</b></quillet>", &complete);
    EXPECT_TRUE(complete);
}

TEST(NServiceXmlReader, DeleteBytesOfTheWireAreDropped)
{
    // NString starts its inline records with 0x7F, so a raw byte of that value kept from the input
    // could be read as a record. The letters after it are not hex digits, so each escape ends
    // there.
    const NServiceXmlNode root = Parse("<a k=\"v\x7Fw\">t\x7Fx</a>");
    EXPECT_STREQ(Child(root, "a").GetAttributes().Find(NString("k")).GetText(), "vw");
    EXPECT_STREQ(Child(root, "a").GetText().GetText(), "tx");
}
