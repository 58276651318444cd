/*
 * Checks the ordering, replacement, key comparison and copying of the string map. KeysInOrder
 * walks a map with its tree iterator so that a whole key sequence can be compared with an expected
 * list, while values are read through Find, FindNode or GetFirst.
 */
#include "core/NStringMap.h"

#include "core/NInlineTextRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

std::vector<std::string> KeysInOrder(NStringMap& map)
{
    std::vector<std::string> keys;
    for (NTreeIterator<NString, NString> it(map); it.IsAtEntry(); it.Next())
        keys.emplace_back(it.GetKey().GetText());
    return keys;
}

} // namespace

TEST(NStringMap, KeysFollowUnsignedByteOrderWithoutCaseFolding)
{
    // Sorted as unsigned bytes: "" < "Name" (N 0x4E) < "Z" < "a" < "ab" < "b" < "name" < 0xC3...
    const std::vector<std::string> expected = {"", "Name", "Z", "a", "ab", "b", "name", "\xC3\xA9t\xC3\xA9"};
    std::vector<std::string> order = expected;
    std::reverse(order.begin(), order.end());
    // The first insertion order becomes "ab", "a", "Z", "Name", "", the accented word, "name",
    // "b", which is neither ascending nor descending.
    std::rotate(order.begin(), order.begin() + 3, order.end());
    for (int round = 0; round < 3; ++round)
    {
        NStringMap map;
        for (const std::string& key : order)
            map.Set(NString(key.c_str()), NString(("v" + key).c_str()));
        EXPECT_EQ(map.GetCount(), expected.size());
        EXPECT_EQ(KeysInOrder(map), expected);
        EXPECT_EQ(map.Find(NString("Name")), "vName");
        EXPECT_EQ(map.Find(NString("name")), "vname");
        // Another insertion order may give the tree another shape, but the walk must still yield
        // the same sequence.
        std::next_permutation(order.begin(), order.end());
    }
}

TEST(NStringMap, SettingAPresentKeyReplacesOnlyTheValue)
{
    NStringMap map;
    map.Set(NString("key"), NString("first"));
    map.Set(NString("key"), NString("second"));
    EXPECT_EQ(map.GetCount(), 1u);
    EXPECT_EQ(map.Find(NString("key")), "second");
    EXPECT_TRUE(map.Find(NString("missing")).IsEmpty());
    // Looking up a missing key inserts nothing, unlike FindOrInsert below, which raises the count
    // to 2.
    EXPECT_EQ(map.GetCount(), 1u);

    NString& fresh = map.FindOrInsert(NString("new"));
    EXPECT_TRUE(fresh.IsEmpty());
    EXPECT_EQ(map.GetCount(), 2u);
}

TEST(NStringMap, TextIsComparedOnlyUpToItsFirstZeroByte)
{
    // A colour record holds zero bytes right after its marker and kind, so two
    // texts that differ only in the colour are one key; the first stored key
    // stays.
    NString red("a");
    red.AppendColourRecord(255, 0, 0, 255, false);
    NString green("a");
    green.AppendColourRecord(0, 255, 0, 255, false);
    ASSERT_GT(red.GetByteLength(), 2);

    NStringMap map;
    map.Set(red, NString("red"));
    // This finds the entry stored under red and changes only its value, so together with the plain
    // "a" the map holds two entries.
    map.Set(green, NString("green"));
    map.Set(NString("a"), NString("plain"));
    EXPECT_EQ(map.GetCount(), 2u);
    const NTreeNode<NString, NString>* node = map.FindNode(green);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->GetValue(), "green");
    EXPECT_EQ(node->GetKey().GetByteLength(), red.GetByteLength());
    // Index 0 is the letter and the header follows it, so this is the first colour byte: 255 in
    // the red key, 0 in the green one.
    EXPECT_EQ(static_cast<unsigned char>(node->GetKey().GetText()[kInlineRecordHeaderBytes + 1]), 255u);
    EXPECT_EQ(map.GetFirst()->GetValue(), "plain"); // the zero ending "a" sorts before the marker
}

TEST(NStringMap, EraseAndCopyKeepKeysAndValuesIndependent)
{
    NStringMap fields;
    for (const char* name : {"game", "action", "key", "event"})
        fields.Set(NString(name), NString(name) + "=1");
    NStringMap copy(fields);
    // Erasing removes an entry and the next line writes a value in place, so sharing either
    // entries or values would show up in fields.
    copy.Erase(NString("key"));
    copy.FindOrInsert(NString("game")) = "changed";
    EXPECT_EQ(KeysInOrder(copy), (std::vector<std::string>{"action", "event", "game"}));
    EXPECT_EQ(KeysInOrder(fields), (std::vector<std::string>{"action", "event", "game", "key"}));
    EXPECT_EQ(fields.Find(NString("game")), "game=1");
}
