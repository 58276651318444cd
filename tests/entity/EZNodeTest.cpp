/*
 * Checks that typed values survive being stored as text attributes in a state node's "EZNode"
 * child. StoredText looks at the raw text, so the writers are checked apart from the readers, and
 * other tests plant text by hand to check the readers alone. Most values need only an NDefNode.
 * Handles are stored as the GUID of their entity, so those tests use a fixture that can spawn and
 * delete entities, and follow one stored GUID from an entity to its successor.
 */
#include "entity/EZNode.h"

#include "core/NHandleMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NGUIDComponent.h"
#include "tests/entity/EntityTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// The text stored under key in the node's "EZNode" child, or null.
const char* StoredText(const NDefNode& state, NHashedString key)
{
    // Absence comes back as null and an empty value as "", which the tests must tell apart.
    // EXPECT_STREQ accepts null, so a missing key fails the check instead of crashing it.
    const NDefNode& child = state.FindChild(0, Id("EZNode"));
    if (child.IsNull() || !child.HasAttribute(key))
        return nullptr;
    return child.GetAttribute(key).GetText();
}

TEST(EZNode, WritersStoreTheFixedTextForms)
{
    NDefNode state;
    state.SetName(Id("Health"));
    EZNode::SetInt(state, Id("Count"), 7);
    // The lowest int32_t is spelled as a subtraction because 2147483648 does not fit an int before
    // the minus sign is applied.
    EZNode::SetInt(state, Id("Low"), -2147483647 - 1);
    EZNode::SetFloat(state, Id("Ratio"), 0.5f);
    // The largest finite float is the longest text a float can give in this form: a sign, 39
    // digits, the point and six decimals, 47 characters in all.
    EZNode::SetFloat(state, Id("Huge"), -3.4028235e38f);
    EZNode::SetBool(state, Id("bOn"), true);
    EZNode::SetBool(state, Id("bOff"), false);
    EZNode::SetName(state, Id("Anim"), Id("RunCycle"));
    EZNode::SetVec3(state, Id("Position"), Vec3(1.0f, 2.5f, -3.0f));

    const struct
    {
        const char* key;
        const char* text;
    } cases[] = {
        {"Count", "7"},
        {"Low", "-2147483648"},
        {"Ratio", "0.500000"},
        {"Huge", "-340282346638528859811704183484516925440.000000"},
        {"bOn", "true"},
        {"bOff", "false"},
        {"Anim", "RunCycle"},
        {"Position", "1.000000 2.500000 -3.000000"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(StoredText(state, Id(c.key)), c.text) << c.key;
    // One child holds every value; the state node itself gains nothing else.
    EXPECT_EQ(state.GetChildCount(), 1u);
    EXPECT_EQ(state.GetAttributes().GetCount(), 0u);
}

TEST(EZNode, WritingAKeyAgainReplacesItsText)
{
    NDefNode state;
    // "Other" takes index 0, so the values must land in child 1. A count of two then shows that
    // the second SetInt reused the child the first one added.
    state.FindOrAddChild(Id("Other"));
    EZNode::SetInt(state, Id("Count"), 7);
    EZNode::SetInt(state, Id("Count"), 8);
    EXPECT_STREQ(StoredText(state, Id("Count")), "8");
    EXPECT_EQ(state.GetChildCount(), 2u);
    EXPECT_EQ(state.GetChild(1).GetAttributes().GetCount(), 1u);
}

TEST(EZNode, ReadersConvertTheStoredText)
{
    NDefNode state;
    // The text is planted directly, in forms the writers do not produce: outer spaces, other
    // spellings of true, junk and a vector with a number missing.
    NDefNode& values = state.FindOrAddChild(Id("EZNode"));
    values.SetAttribute(Id("Count"), "  12 ");
    values.SetAttribute(Id("Junk"), "x9");
    values.SetAttribute(Id("Ratio"), " 0.25");
    values.SetAttribute(Id("bYes"), "yes");
    values.SetAttribute(Id("bTrue"), " TRUE ");
    // A name no other test spells, so the lower-case text is the one interned first.
    values.SetAttribute(Id("Anim"), "walkcycle");
    values.SetAttribute(Id("Short"), "4 5");

    int32_t count = 0;
    // Starts at -1 so that the 0 expected below can only come from the conversion of "x9".
    int32_t junk = -1;
    float ratio = 0;
    bool yes = false;
    bool upper = false;
    NHashedString anim;
    // The nines show that the reader writes all three parts: "4 5" gives 4 and 5, and the missing
    // third becomes 0 rather than staying 9.
    Vec3 shortVector(9, 9, 9);
    EXPECT_TRUE(EZNode::GetInt(state, Id("Count"), count));
    EXPECT_TRUE(EZNode::GetInt(state, Id("Junk"), junk));
    EXPECT_TRUE(EZNode::GetFloat(state, Id("Ratio"), ratio));
    EXPECT_TRUE(EZNode::GetBool(state, Id("bYes"), yes));
    EXPECT_TRUE(EZNode::GetBool(state, Id("bTrue"), upper));
    EXPECT_TRUE(EZNode::GetName(state, Id("Anim"), anim));
    EXPECT_TRUE(EZNode::GetVec3(state, Id("Short"), shortVector));
    EXPECT_EQ(count, 12);
    EXPECT_EQ(junk, 0); // no numeric prefix
    EXPECT_FLOAT_EQ(ratio, 0.25f);
    EXPECT_TRUE(yes);
    EXPECT_TRUE(upper);
    // Names ignore case, so the stored "walkcycle" equals an id made from "WalkCycle".
    EXPECT_EQ(anim, Id("WalkCycle"));
    EXPECT_EQ(shortVector, Vec3(4, 5, 0));
}

TEST(EZNode, ValuesReadBackAsWritten)
{
    NDefNode state;
    EZNode::SetInt(state, Id("I"), -42);
    // 1.25 and the vector's parts are exact in binary and fit in six decimals, so the checks after
    // reading can ask for equality.
    EZNode::SetFloat(state, Id("F"), 1.25f);
    EZNode::SetBool(state, Id("B"), true);
    EZNode::SetName(state, Id("N"), Id("Walk"));
    EZNode::SetVec3(state, Id("V"), Vec3(0.5f, -1, 8));
    int32_t i = 0;
    float f = 0;
    bool b = false;
    NHashedString n;
    Vec3 v;
    ASSERT_TRUE(EZNode::GetInt(state, Id("I"), i) && EZNode::GetFloat(state, Id("F"), f) &&
                EZNode::GetBool(state, Id("B"), b) && EZNode::GetName(state, Id("N"), n) &&
                EZNode::GetVec3(state, Id("V"), v));
    EXPECT_EQ(i, -42);
    EXPECT_EQ(f, 1.25f);
    EXPECT_TRUE(b);
    EXPECT_EQ(n, Id("Walk"));
    EXPECT_EQ(v, Vec3(0.5f, -1, 8));
}

TEST(EZNode, MissingChildOrKeyLeavesTheValueAndAddsNothing)
{
    NDefNode bare;
    NDefNode withChild;
    EZNode::SetInt(withChild, Id("Present"), 1);
    // One state has no "EZNode" child at all, the other has the child but not the key. Both must
    // fail alike.
    for (NDefNode* state : {&bare, &withChild})
    {
        // Counted before the reads, so a lookup that created the child would show up at the end of
        // the loop.
        const uint32_t children = state->GetChildCount();
        int32_t i = 5;
        float f = 5;
        bool b = true;
        NHashedString n = Id("Keep");
        NHandle h(77);
        Vec3 v(1, 2, 3);
        EXPECT_FALSE(EZNode::GetInt(*state, Id("Absent"), i));
        EXPECT_FALSE(EZNode::GetFloat(*state, Id("Absent"), f));
        EXPECT_FALSE(EZNode::GetBool(*state, Id("Absent"), b));
        EXPECT_FALSE(EZNode::GetName(*state, Id("Absent"), n));
        EXPECT_FALSE(EZNode::GetHandle(*state, Id("Absent"), h));
        EXPECT_FALSE(EZNode::GetVec3(*state, Id("Absent"), v));
        EXPECT_EQ(i, 5);
        EXPECT_EQ(f, 5);
        EXPECT_TRUE(b);
        EXPECT_EQ(n, Id("Keep"));
        EXPECT_EQ(h, NHandle(77));
        EXPECT_EQ(v, Vec3(1, 2, 3));
        EXPECT_EQ(state->GetChildCount(), children);
    }
    EXPECT_EQ(withChild.GetChild(0).GetAttributes().GetCount(), 1u);
}

TEST(EZNode, NameWithoutTextIsStoredEmptyAndReadsAsTheEmptyName)
{
    NDefNode state;
    // Made from a number, not from text, with the bucket of the empty name merged in. The assert
    // confirms that it has no text before the test relies on it.
    const NHashedString unregistered(0x7FFFFC00 | Id("").GetBucket());
    ASSERT_EQ(unregistered.GetText(), nullptr);
    EZNode::SetName(state, Id("Anim"), unregistered);
    EXPECT_STREQ(StoredText(state, Id("Anim")), "");
    NHashedString read;
    ASSERT_TRUE(EZNode::GetName(state, Id("Anim"), read));
    EXPECT_EQ(read, gEmptyNameId);
}

TEST(EZNode, NullHandleIsStoredAsNoGuid)
{
    NDefNode state;
    EZNode::SetHandle(state, Id("Target"), NHandle());
    EXPECT_STREQ(StoredText(state, Id("Target")), "ffffffff");
    // Starts as a non-null handle, so the null checked below must have been written by GetHandle.
    NHandle read(5);
    ASSERT_TRUE(EZNode::GetHandle(state, Id("Target"), read));
    EXPECT_TRUE(read.IsNull());
    // The hex digits are accepted in upper case too.
    EXPECT_TRUE(GuidTextToHandle(NString("FFFFFFFF")).IsNull());
}

class EZNodeHandleTest : public EntityTestFixture
{
};

TEST_F(EZNodeHandleTest, HandleIsStoredAsItsEntitysGuidAndFindsItsSuccessor)
{
    // GUID text is hexadecimal: "2a" is 2 * 16 + 10 = 42. It is stored padded to eight digits, as
    // "0000002a".
    WriteDefinition("Thing.ndd", {Node("GUID", {{"GUID", "2a"}})});
    NEntity* first = Spawn({"Thing.ndd"});
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(GetComponent<NGUIDComponent>(first)->GetGuid(), 42u);

    NDefNode state;
    EZNode::SetHandle(state, Id("Target"), first->GetHandle());
    EXPECT_STREQ(StoredText(state, Id("Target")), "0000002a");
    NHandle read;
    ASSERT_TRUE(EZNode::GetHandle(state, Id("Target"), read));
    EXPECT_EQ(read, first->GetHandle());

    // The handle of a deleted entity names the GUID its number is reserved for.
    const NHandle stale = first->GetHandle();
    Delete(first);
    EXPECT_EQ(HandleToGuidText(stale), "0000002a");
    // Reading still succeeds after the deletion, because the text names a GUID. The handle it
    // gives resolves to no object until an entity with that GUID exists.
    ASSERT_TRUE(EZNode::GetHandle(state, Id("Target"), read));
    EXPECT_EQ(read.Get(), nullptr);

    // The same definition gives the new entity the same GUID, so the text written for the first
    // one now finds the second.
    NEntity* second = Spawn({"Thing.ndd"});
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(EZNode::GetHandle(state, Id("Target"), read));
    EXPECT_EQ(read.Get(), second);
}

TEST_F(EZNodeHandleTest, GuidNotYetSpawnedGetsAReservedHandle)
{
    // No entity has this GUID yet, so the handle is not null but resolves to nothing. Leading
    // zeros do not matter: "63" gives the same handle.
    const NHandle reserved = GuidTextToHandle(NString("00000063"));
    ASSERT_FALSE(reserved.IsNull());
    EXPECT_EQ(reserved.Get(), nullptr);
    EXPECT_EQ(HandleToGuidText(reserved), "00000063");
    EXPECT_EQ(GuidTextToHandle(NString("63")), reserved); // the same reservation

    WriteDefinition("Late.ndd", {Node("GUID", {{"GUID", "63"}})});
    NEntity* late = Spawn({"Late.ndd"});
    ASSERT_NE(late, nullptr);
    // The handle obtained before the spawn now resolves to the new entity, with no second lookup
    // of the text.
    EXPECT_EQ(reserved.Get(), late);
}

TEST_F(EZNodeHandleTest, ObjectsWithoutAGuidAreStoredAsNoGuid)
{
    // Built without a definition, so it has no GUID component. It gives the same text as the bare
    // handle number below.
    NEntity plain;
    EXPECT_EQ(HandleToGuidText(plain.GetHandle()), "ffffffff");
    EXPECT_EQ(HandleToGuidText(NHandle(0x7FFFFFF0)), "ffffffff");
}
} // namespace
