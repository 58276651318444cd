/*
 * Checks that the definition cache reads a file at most once, remembers files it could not find,
 * and passes file names through the global text filters. The fixture writes small binary
 * definitions into a temporary folder that the stream manager searches, then asks the cache for
 * them by name. Cache, filter list and stream manager are shared by the whole process, so they are
 * reset around each test. Returned nodes are compared by address as well as by content, because
 * the identity of the node shows whether the cache kept it.
 */
#include "data/NDefCache.h"

#include "data/NStreamMgr.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Names made this way ignore letter case, so "capsuletoy.NDD" and "CapsuleToy.ndd" give equal ids.
NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

NString EngineFilter(const NString& text, bool, bool, bool, bool)
{
    return text;
}

// The prefix makes chaining visible: a filter fed with its own output would give
// "Renamed_Renamed_".
NString RenameFilter(const NString& text, bool, bool, bool, bool)
{
    return NString("Renamed_") + text;
}

// Ignores the text, so its result depends on the flags alone and shows that they reach the filter.
NString FlagFilter(const NString&, bool flag0, bool flag1, bool flag2, bool flag3)
{
    return NString(flag0 || flag1 || flag2 || flag3 ? "some flag" : "no flag");
}

// A cache and a stream folder of its own, and an empty filter list.
class NDefCacheTest : public testing::Test
{
protected:
    void SetUp() override
    {
        NDefCache::DestroyInstance();
        ClearTextFilters();
        NStreamMgr::GetInstance()->AddDirectorySource(mFolder.Path().c_str());
    }
    void TearDown() override
    {
        // Runs before mFolder is destroyed, so the stream manager is gone before the folder it was
        // pointed at.
        NDefCache::DestroyInstance();
        ClearTextFilters();
        NStreamMgr::DestroyInstance();
    }

    // A definition file whose root holds one child named child.
    void WriteDefinition(const std::string& fileName, const char* child, size_t cutBytes = 0)
    {
        NDefNode root;
        root.SetName(Name("Root"));
        NDefNode node;
        node.SetName(Name(child));
        node.SetAttribute(Name("Value"), "1");
        root.AddChild(node);
        // The header bytes come first and WriteBinary appends the tree behind them.
        std::vector<uint8_t> bytes(NDefNode::kFileHeaderBytes, 0);
        root.WriteBinary(bytes);
        // The file ends with the child's attribute value, so a small cut damages that value and
        // leaves the names before it whole.
        bytes.resize(bytes.size() - cutBytes);
        mFolder.WriteFile(fileName, std::string(bytes.begin(), bytes.end()));
    }

    static NDefCache& Cache() { return NDefCache::GetInstance(); }

    TempFolder mFolder;
};
} // namespace

TEST_F(NDefCacheTest, EachFileIsLoadedOnce)
{
    WriteDefinition("CapsuleToy.ndd", "Health");
    const NDefNode& first = Cache().GetDefinition(Name("CapsuleToy.ndd"));
    ASSERT_FALSE(first.IsNull());
    EXPECT_FALSE(first.FindChild(0, Name("Health")).IsNull());

    WriteDefinition("CapsuleToy.ndd", "Changed"); // never read again
    const NDefNode& second = Cache().GetDefinition(Name("capsuletoy.NDD"));
    EXPECT_EQ(&second, &first);
    EXPECT_FALSE(second.FindChild(0, Name("Health")).IsNull());
}

TEST_F(NDefCacheTest, MissingFilesStayMissing)
{
    const NHashedString id = Name("Explosion.ndd");
    EXPECT_FALSE(Cache().HasDefinitionFile(id));
    const NDefNode& missing = Cache().GetDefinition(id);
    EXPECT_TRUE(missing.IsNull());
    // The shared null node itself is returned, not an empty node made for this id.
    EXPECT_EQ(&missing, &NDefNode::GetNull());

    WriteDefinition("Explosion.ndd", "Late"); // sources are not searched again
    EXPECT_FALSE(Cache().HasDefinitionFile(id));
    EXPECT_TRUE(Cache().GetDefinition(id).IsNull());
}

TEST_F(NDefCacheTest, NullAndEmptyNamesGiveTheNullNode)
{
    WriteDefinition("NULL", "Present"); // even a file of that name is not looked at
    EXPECT_TRUE(Cache().GetDefinition(gNullNameId).IsNull());
    EXPECT_TRUE(Cache().GetDefinition(gEmptyNameId).IsNull());
}

TEST_F(NDefCacheTest, DamagedFileIsCachedAsFarAsItWasRead)
{
    WriteDefinition("Broken.ndd", "Health", 3);
    const NDefNode& root = Cache().GetDefinition(Name("Broken.ndd"));
    ASSERT_FALSE(root.IsNull());
    ASSERT_EQ(root.GetChildCount(), 1u);
    EXPECT_EQ(root.GetChild(0).GetName(), Name("Health"));
    EXPECT_FALSE(root.GetChild(0).HasAttribute(Name("Value")));
    // The same address again: a partly read tree is kept like a whole one and not loaded a second
    // time.
    EXPECT_EQ(&Cache().GetDefinition(Name("Broken.ndd")), &root);
}

TEST_F(NDefCacheTest, ResolveFileIdPassesNamesThroughTheFilters)
{
    // With no filter the id is returned without looking at its text, so even
    // an id that names nothing comes back.
    const NHashedString unregistered((1000 << NHashedString::kBucketBits) | 7);
    // The id is packed by hand as chain position 1000 above bucket 7.
    EXPECT_EQ(Cache().ResolveFileId(unregistered), unregistered);

    gTextFilters.Add(&EngineFilter);
    EXPECT_EQ(Cache().ResolveFileId(Name("WorldTree.ndd")), Name("WorldTree.ndd"));

    gTextFilters.Add(&RenameFilter);
    // RenameFilter was added after EngineFilter, so its "Renamed_WorldTree.ndd" becomes the id;
    // the comparison ignores letter case.
    EXPECT_EQ(Cache().ResolveFileId(Name("WorldTree.ndd")), Name("renamed_worldtree.ndd"));
}

TEST_F(NDefCacheTest, ApplyTextFiltersLetsTheLastFilterDecide)
{
    const NString input("Toy.ndd");
    // With no filter the result is empty, not the input, whereas ResolveFileId gives back its id
    // in that case.
    EXPECT_TRUE(ApplyTextFilters(input, false, false, false, false).IsEmpty());

    // Null entries are skipped and do not count as a filter that passes the text on, so the result
    // stays empty.
    gTextFilters.Add(nullptr);
    gTextFilters.Add(nullptr);
    EXPECT_TRUE(ApplyTextFilters(input, false, false, false, false).IsEmpty());

    // Each filter sees the input, not the output of the one before.
    gTextFilters.Add(&RenameFilter);
    gTextFilters.Add(&RenameFilter);
    EXPECT_EQ(std::string(ApplyTextFilters(input, false, false, false, false).GetText()), "Renamed_Toy.ndd");

    gTextFilters.Add(&FlagFilter);
    // A null entry at the end does not wipe the result of the filter before it.
    gTextFilters.Add(nullptr);
    EXPECT_EQ(std::string(ApplyTextFilters(input, false, false, true, false).GetText()), "some flag");
    EXPECT_EQ(std::string(ApplyTextFilters(input, false, false, false, false).GetText()), "no flag");

    ClearTextFilters();
    EXPECT_EQ(gTextFilters.GetCount(), 0u);
}
