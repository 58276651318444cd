/*
 * Checks the definition tree node: child and attribute access, deep copying, its binary form, and
 * loading through the stream manager. Expected bytes are built by hand with Bytes, while Encode
 * and Read wrap the node's own writer and reader, so either direction can be tested against the
 * other or against fixed data. A node is laid out as its name, its attribute count and child
 * count, the attribute pairs, and then its children in the same form. Much of the damage testing
 * rests on one rule: a failed read reports an error but keeps what was read before it.
 */
#include "data/NDefNode.h"

#include "data/NStreamMgr.h"
#include "tests/data/ByteWriter.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

// Passing itself to the base lets a chain of Node, Str and U32 calls still yield a Bytes, whose
// data is then taken.
struct Bytes : ByteWriter<Bytes>
{
};

// The success flag of WriteBinary is dropped here, so tests about refused trees call WriteBinary
// directly.
std::vector<uint8_t> Encode(const NDefNode& node)
{
    std::vector<uint8_t> out;
    node.WriteBinary(out);
    return out;
}

struct ReadResult
{
    bool ok;
    size_t offset;
    std::string error;
};

// Starts at offset 0 and hands back where reading stopped. The error pointer stays null when
// nothing is reported and becomes an empty string, so callers can compare it without a null check.
ReadResult Read(NDefNode& node, const std::vector<uint8_t>& bytes)
{
    size_t offset = 0;
    const char* error = nullptr;
    const bool ok = node.ReadBinary(bytes, offset, &error);
    return {ok, offset, error ? error : ""};
}

// A node named name with one attribute "Id".
NDefNode Tagged(const char* name, const char* id)
{
    NDefNode node;
    node.SetName(Name(name));
    node.SetAttribute(Name("Id"), id);
    return node;
}

// A chain of depth + 1 nodes, each the only child of the one before.
std::vector<uint8_t> Chain(uint32_t depth)
{
    Bytes bytes;
    // Children follow their parent directly, so nesting needs no closing bytes: Chain(2) is N with
    // one child, N with one child, then N with none.
    for (uint32_t i = 0; i < depth; ++i)
        bytes.Node("N", 0, 1);
    bytes.Node("N", 0, 0);
    return bytes.data;
}
} // namespace

TEST(NDefNode, FindChildWalksRepeatedNamesFromTheStartIndex)
{
    NDefNode root;
    root.AddChild(Tagged("Event", "1"));
    root.AddChild(Tagged("Other", "2"));
    root.AddChild(Tagged("Event", "3"));

    EXPECT_EQ(std::string(root.FindChild(0, Name("event")).GetAttribute(Name("Id")).GetText()), "1");
    // Starting at 1 skips the first "Event", passes "Other" and stops at index 2.
    EXPECT_EQ(std::string(root.FindChild(1, Name("Event")).GetAttribute(Name("Id")).GetText()), "3");
    // 3 is exactly the child count and 7 lies beyond it; both count as not found instead of being
    // an error.
    for (uint32_t start : {3u, 7u})
    {
        const NDefNode& missing = root.FindChild(start, Name("Event"));
        EXPECT_TRUE(missing.IsNull());
        EXPECT_EQ(&missing, &NDefNode::GetNull());
    }
    EXPECT_TRUE(root.FindChild(0, Name("Nothing")).IsNull());
    // A node built by default is not null, even without a name; being null is separate from being
    // empty.
    EXPECT_FALSE(root.IsNull());
}

TEST(NDefNode, RemoveChildrenKeepsTheOthersInOrder)
{
    NDefNode root;
    for (const char* name : {"A", "B", "A", "C", "A"})
        root.AddChild(Tagged(name, name));
    EXPECT_EQ(root.RemoveChildren(Name("Missing")), 0u);
    EXPECT_EQ(root.GetChildCount(), 5u);
    // The result is the number removed: A, B, A, C, A loses three and leaves B and C at indexes 0
    // and 1.
    EXPECT_EQ(root.RemoveChildren(Name("A")), 3u);
    ASSERT_EQ(root.GetChildCount(), 2u);
    EXPECT_EQ(root.GetChild(0).GetName(), Name("B"));
    EXPECT_EQ(root.GetChild(1).GetName(), Name("C"));
}

TEST(NDefNode, FindOrAddChildAppendsOnlyWhenMissing)
{
    NDefNode root;
    root.AddChild(Tagged("Data", "first"));
    // Equal addresses show that the child in the tree is handed out, not a copy, so changes made
    // through the reference reach the tree.
    EXPECT_EQ(&root.FindOrAddChild(Name("Data")), &root.GetChild(0));
    NDefNode& added = root.FindOrAddChild(Name("KVPs"));
    EXPECT_EQ(root.GetChildCount(), 2u);
    EXPECT_EQ(added.GetName(), Name("KVPs"));
    EXPECT_EQ(added.GetAttributes().GetCount(), 0u);
}

TEST(NDefNode, AttributesReadWithoutInserting)
{
    NDefNode node;
    EXPECT_TRUE(node.GetAttribute(Name("Missing")).IsEmpty());
    EXPECT_FALSE(node.HasAttribute(Name("Missing")));
    // Neither lookup above may leave an empty entry behind, since it would later be written out as
    // an attribute.
    EXPECT_EQ(node.GetAttributes().GetCount(), 0u);

    node.SetAttribute(Name("Text"), "one");
    node.SetAttribute(Name("TEXT"), "two"); // same name, other case: replaces
    // A null text is stored as an empty value. GetAttribute then looks the same as for a missing
    // name, and HasAttribute tells the two apart.
    node.SetAttribute(Name("Empty"), nullptr);
    node.SetTrue(Name("Dead"));
    // Text, Empty and Dead: the second spelling of Text added no entry.
    EXPECT_EQ(node.GetAttributes().GetCount(), 3u);
    EXPECT_EQ(std::string(node.GetAttribute(Name("text")).GetText()), "two");
    EXPECT_TRUE(node.HasAttribute(Name("Empty")));
    EXPECT_TRUE(node.GetAttribute(Name("Empty")).IsEmpty());
    EXPECT_EQ(std::string(node.GetAttribute(Name("Dead")).GetText()), "true");
}

TEST(NDefNode, CopiesAreDeepAndClearKeepsTheName)
{
    NDefNode root = Tagged("Root", "r");
    root.AddChild(Tagged("Child", "c"));
    NDefNode copy = root;
    // Changing the copy at both levels shows that children are duplicated along with the
    // attributes, not shared.
    copy.GetChild(0).SetAttribute(Name("Id"), "changed");
    copy.SetAttribute(Name("Id"), "changed");
    EXPECT_EQ(std::string(root.GetChild(0).GetAttribute(Name("Id")).GetText()), "c");
    EXPECT_EQ(std::string(root.GetAttribute(Name("Id")).GetText()), "r");

    root.Clear();
    EXPECT_EQ(root.GetName(), Name("Root"));
    EXPECT_EQ(root.GetChildCount(), 0u);
    EXPECT_EQ(root.GetAttributes().GetCount(), 0u);
    // Clearing the original leaves the copy's child in place, so ownership is separate in this
    // direction too.
    EXPECT_EQ(copy.GetChildCount(), 1u);
}

TEST(NDefNode, WriteBinaryPutsAttributesInIdOrder)
{
    // First in their buckets, so the ids are the buckets: Pear 141 < Plum 227.
    static_assert((HashNameNoCase("Pear") & 0x3FF) == 141 && (HashNameNoCase("Plum") & 0x3FF) == 227);
    // Another name registered earlier in the same bucket would move these to a later position and
    // change their ids. The test then stops here instead of failing on a misleading order.
    ASSERT_EQ(Name("Pear").GetPosition(), 0);
    ASSERT_EQ(Name("Plum").GetPosition(), 0);

    NDefNode root;
    root.SetName(Name("Root"));
    // Set in the opposite of id order, so writing in the order of insertion would fail the
    // comparison.
    root.SetAttribute(Name("Plum"), "2");
    root.SetAttribute(Name("Pear"), "1");
    NDefNode child;
    child.SetName(Name("Fig"));
    root.AddChild(child);

    const Bytes expected = Bytes().Node("Root", 2, 1).Str("Pear").Str("1").Str("Plum").Str("2").Node("Fig", 0, 0);
    EXPECT_EQ(Encode(root), expected.data);
}

TEST(NDefNode, WriteBinaryRefusesWhatTheReaderWouldRefuse)
{
    NDefNode root;
    root.SetName(Name("KVPs"));
    NDefNode& health = root.FindOrAddChild(Name("Health"));
    // Exactly at the limit of 1023 bytes, which must be written and also read back.
    health.SetAttribute(Name("Value"), std::string(NDefNode::kMaxStringBytes, 'v').c_str());
    std::vector<uint8_t> out;
    std::string problem;
    ASSERT_TRUE(root.WriteBinary(out, &problem));
    NDefNode back;
    size_t offset = 0;
    EXPECT_TRUE(back.ReadBinary(out, offset));

    // health refers to the child inside root, so this makes root itself unwritable by a single
    // byte.
    health.SetAttribute(Name("Value"), std::string(NDefNode::kMaxStringBytes + 1, 'v').c_str());
    // WriteBinary appends to the vector, so the earlier bytes have to go first.
    out.clear();
    EXPECT_FALSE(root.WriteBinary(out, &problem));
    EXPECT_EQ(problem, "the value of \"Value\" in node \"Health\" is 1024 bytes long; at most 1023 are read back");

    // Nesting the reader would stop at.
    NDefNode deep;
    deep.SetName(Name("Level"));
    // Runs 257 times, for levels 0 to 256, each time wrapping the tree in a new parent. The
    // innermost node ends up 257 levels below the root, one more than the limit of 256.
    for (uint32_t level = 0; level <= NDefNode::kMaxDepth; ++level)
    {
        NDefNode parent;
        parent.SetName(Name("Level"));
        parent.AddChild(deep);
        deep = parent;
    }
    out.clear();
    EXPECT_FALSE(deep.WriteBinary(out, &problem));
    EXPECT_EQ(problem, "node \"Level\" is nested more than 256 deep");
}

TEST(NDefNode, ReadingFollowsTheRulesOfNames)
{
    // "Shade" is registered first, so "SHADE" shares its id and text.
    const Bytes bytes = Bytes()
                            .Node("Entity", 3, 2)
                            .Str("Shade").Str("dark")
                            .Str("SHADE").Str("light")
                            .Str("Note").Str(std::string("keep\0drop", 9))
                            .Node("Step", 1, 0).Str("Text").Str("a\x7f" "b")
                            .Node("step", 0, 0);
    NDefNode node;
    const ReadResult result = Read(node, bytes.data);
    ASSERT_TRUE(result.ok) << result.error;
    // The value of Note takes up all 9 of its bytes in the data although the NUL cuts the text to
    // 4, so reading goes on at the right place behind it.
    EXPECT_EQ(result.offset, bytes.data.size());

    EXPECT_EQ(node.GetName(), Name("entity"));
    // Three attributes are in the data, but the two spellings of Shade fall on one id and the
    // later value replaces the earlier.
    EXPECT_EQ(node.GetAttributes().GetCount(), 2u);
    // Looked up only after the read: asking for "shade" beforehand could register that spelling
    // first, and the check for "Shade" in the written text would fail.
    EXPECT_EQ(std::string(node.GetAttribute(Name("shade")).GetText()), "light");
    EXPECT_EQ(std::string(node.GetAttribute(Name("Note")).GetText()), "keep"); // a NUL ends the value
    ASSERT_EQ(node.GetChildCount(), 2u);
    // The 0x7F byte between the letters is dropped on reading.
    EXPECT_EQ(std::string(node.GetChild(0).GetAttribute(Name("Text")).GetText()), "ab"); // no record marker
    EXPECT_EQ(&node.FindChild(1, Name("STEP")), &node.GetChild(1));

    // Written back: one attribute per id, under the first spelling.
    NDefNode reread;
    ASSERT_TRUE(Read(reread, Encode(node)).ok);
    // Compared as bytes after a full round trip, which covers names, values, counts and order at
    // once.
    EXPECT_EQ(Encode(reread), Encode(node));
    const std::vector<uint8_t> written = Encode(node);
    const std::string text(written.begin(), written.end());
    EXPECT_NE(text.find("Shade"), std::string::npos);
    EXPECT_EQ(text.find("SHADE"), std::string::npos);
}

TEST(NDefNode, DamagedDataStopsWithWhatWasRead)
{
    const std::string longest(NDefNode::kMaxStringBytes, 'x');
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        // Both counts are those of the root alone, not of the whole tree.
        uint32_t attributesKept;
        uint32_t childrenKept;
    };
    // An attribute is kept only once its name and value are both read, whereas a child is kept
    // even when it is incomplete. A count too large for the remaining bytes is refused before any
    // entry is read, which is why the huge child count keeps 0 children although a whole C
    // follows.
    const std::vector<Case> cases = {
        {"empty data", {}, false, 0, 0},
        {"cut inside the name", Bytes().U32(10).Str("ab").data, false, 0, 0},
        {"string of 1023 bytes", Bytes().Node("N", 1, 0).Str("Long").Str(longest).data, true, 1, 0},
        {"string of 1024 bytes", Bytes().Node("N", 1, 0).Str("Long").Str(longest + "x").data, false, 0, 0},
        {"huge attribute count", Bytes().Node("N", 0xFFFFFFFF, 0).data, false, 0, 0},
        {"huge child count", Bytes().Node("N", 0, 0x80000000).Node("C", 0, 0).data, false, 0, 0},
        {"counts one byte short", Bytes().Node("N", 1, 0).Str("").data, false, 0, 0},
        {"cut in the second attribute", Bytes().Node("N", 2, 0).Str("A").Str("1").Str("B").U32(50).Str("xy").data,
         false, 1, 0},
        {"cut in the second child",
         [] {
             Bytes b = Bytes().Node("N", 1, 2).Str("A").Str("1").Node("C", 0, 0).Node("D", 0, 0);
             // The two lost bytes belong to the counts of D. Its name is still whole, and D stays
             // as the second child.
             b.data.resize(b.data.size() - 2);
             return b.data;
         }(),
         false, 1, 2},
        {"nesting of 256 below the root", Chain(256), true, 0, 1},
        {"nesting of 257 below the root", Chain(257), false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NDefNode node;
        const ReadResult result = Read(node, c.bytes);
        EXPECT_EQ(result.ok, c.ok) << result.error;
        // An error text must be present exactly when the read fails.
        EXPECT_EQ(result.error.empty(), c.ok);
        EXPECT_LE(result.offset, c.bytes.size());
        EXPECT_EQ(node.GetAttributes().GetCount(), c.attributesKept);
        EXPECT_EQ(node.GetChildCount(), c.childrenKept);
    }

    // Too deep: the chain is kept down to the deepest level allowed.
    NDefNode chain;
    // The failure was checked in the table above; here the interest is in the tree left behind.
    Read(chain, Chain(NDefNode::kMaxDepth + 1));
    uint32_t levels = 0;
    // Counts steps downward, not nodes, so the root is left out and 256 levels mean 257 nodes.
    for (const NDefNode* node = &chain; node->GetChildCount() == 1; node = &node->GetChild(0))
        ++levels;
    EXPECT_EQ(levels, NDefNode::kMaxDepth);

    // A partial child is kept as far as it was read.
    NDefNode partial;
    // B announces 50 bytes where far fewer follow, so the read fails there, after A was stored in
    // the child.
    Read(partial, Bytes().Node("Root", 0, 1).Node("Child", 2, 0).Str("A").Str("1").Str("B").U32(50).Str("xy").data);
    ASSERT_EQ(partial.GetChildCount(), 1u);
    EXPECT_EQ(partial.GetChild(0).GetName(), Name("Child"));
    EXPECT_EQ(std::string(partial.GetChild(0).GetAttribute(Name("A")).GetText()), "1");
}

TEST(NDefNode, LoadFileReadsDefinitionFilesThroughTheStreams)
{
    TempFolder folder;
    NStreamMgr::GetInstance()->AddDirectorySource(folder.Path().c_str());

    NDefNode tree = Tagged("Root", "7");
    tree.AddChild(Tagged("Health", "h"));
    {
        // Written through the FILE overload of WriteBinary, behind an 8 byte header. The file is
        // closed before loading, so that buffered bytes have reached it.
        FILE* file = fopen((folder / "Good.ndd").c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(".ndd\x01\x00\x00\x00", 1, 8, file);
        EXPECT_TRUE(tree.WriteBinary(file));
        fclose(file);
    }
    const std::vector<uint8_t> body = Encode(tree);
    // The header bytes are all zero here, yet the body behind them is still read. The 3 missing
    // bytes fall in the last attribute value, that of Health.
    folder.WriteFile("Cut.ndd", std::string(8, '\0') + std::string(body.begin(), body.end() - 3));
    // Three bytes do not even fill the 8 byte header.
    folder.WriteFile("Short.ndd", "abc");

    NDefNode loaded;
    // The name differs from the file in letter case, which the stream lookup ignores.
    EXPECT_TRUE(loaded.LoadFile("good.NDD"));
    EXPECT_EQ(Encode(loaded), body);

    NDefNode cut;
    EXPECT_FALSE(cut.LoadFile("Cut.ndd"));
    EXPECT_EQ(cut.GetName(), Name("Root"));
    EXPECT_EQ(cut.GetChildCount(), 1u);

    // cut still holds the tree of the previous load, so a child count of 0 shows that a failing
    // load clears the node first.
    EXPECT_FALSE(cut.LoadFile("Short.ndd"));
    EXPECT_EQ(cut.GetChildCount(), 0u);

    // A file no source holds leaves the node cleared, its name and null flag kept.
    NDefNode missing = Tagged("Keep", "x");
    missing.AddChild(Tagged("Child", "y"));
    EXPECT_FALSE(missing.LoadFile("Absent.ndd"));
    EXPECT_EQ(missing.GetName(), Name("Keep"));
    EXPECT_FALSE(missing.IsNull());
    EXPECT_EQ(missing.GetAttributes().GetCount(), 0u);
    EXPECT_EQ(missing.GetChildCount(), 0u);

    // The manager outlives a single test, so the source is dropped here, before folder is
    // destroyed.
    NStreamMgr::DestroyInstance();
}
