/*
 * Tests the component that keeps named, typed values for an entity: reading them from "Datum"
 * children, writing them back, changing them by arithmetic, and passing requests to hooks or news
 * to listeners. Most tests work on one component made in the set-up, beside a second entity whose
 * registered GUID lets handles be written as text. Hooks and listeners record their calls in
 * global lists, which are emptied before each test and again wherever preparation would add calls
 * of its own. Results are mostly read back through GetDatum and compared by kind and value.
 */
#include "entity/NDataComponent.h"

#include "data/NEntitySaveState.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NEntity.h"
#include "entity/NGUIDComponent.h"
#include "tests/entity/DatumTestUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <vector>

namespace
{

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
// Handles are written as eight hexadecimal digits of the GUID, so 42 appears as "0000002a" in the
// tables below.
constexpr uint32_t kTargetGuid = 42;

NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// A "Datum" child; a null text leaves its attribute out.
NDefNode DatumNode(const char* name, const char* type, const char* value)
{
    NDefNode node;
    node.SetName(Id("Datum"));
    if (name != nullptr)
        node.SetAttribute(Id("Name"), name);
    if (type != nullptr)
        node.SetAttribute(Id("Type"), type);
    if (value != nullptr)
        node.SetAttribute(Id("Value"), value);
    return node;
}

// Builds the "Data" block that Load takes; children are kept in the order given, whatever their
// names.
NDefNode DataBlock(std::initializer_list<NDefNode> children)
{
    NDefNode block;
    block.SetName(Id("Data"));
    for (const NDefNode& child : children)
        block.AddChild(child);
    return block;
}

void SampleCallback() {}


// Hooks and listeners are bare functions; they report through these.
struct HookCall
{
    NHandle source;
    NHashedString name;
    // Tells a call without a value from one that passed an empty datum; both leave an empty datum
    // in the value field.
    bool hadValue;
    NDatum value;
};
std::vector<HookCall> gHookCalls;
// What RecordingHook returns: true means the hook has dealt with the request, false hands it on to
// the component's own table.
bool gHookAnswer = true;

bool RecordingHook(NHandle source, NHashedString name, NDatum* value, int32_t a4, int32_t a5)
{
    EXPECT_EQ(a4, 0);
    EXPECT_EQ(a5, 0);
    // The value is copied during the call, so later checks don't depend on the pointer, which may
    // be null.
    gHookCalls.push_back({source, name, value != nullptr, value != nullptr ? *value : NDatum()});
    return gHookAnswer;
}

// Writes through the pointer without testing it, so it suits only operations that pass a value;
// the existence test passes null.
bool AnswerNinetyNine(NHandle, NHashedString, NDatum* value, int32_t, int32_t)
{
    *value = NDatum::MakeInt(99);
    return true;
}

struct ChangeCall
{
    NEntity* owner;
    NHashedString name;
    NDatum stored;
};
std::vector<ChangeCall> gChangeCalls;

bool RecordingListener(NEntity* owner, NHashedString name, NDatum* stored, int32_t a4, int32_t a5)
{
    EXPECT_EQ(a4, 0);
    EXPECT_EQ(a5, 0);
    // Copies the stored datum at the moment of the call, so a later change to the table does not
    // alter the record.
    gChangeCalls.push_back({owner, name, *stored});
    return false;
}

// Lets the tables name an operation by its enumerator. The two reading operations, kHas and kGet,
// have no place here and fail the test.
bool CallOperation(NDataComponent& data, NDataComponent::Operation operation, NHashedString name,
                   const NDatum& value)
{
    switch (operation)
    {
    case NDataComponent::kSet: return data.SetDatum(name, value);
    case NDataComponent::kAdd: return data.AddDatum(name, value);
    case NDataComponent::kSub: return data.SubDatum(name, value);
    case NDataComponent::kMin: return data.MinDatum(name, value);
    case NDataComponent::kMax: return data.MaxDatum(name, value);
    case NDataComponent::kMul: return data.MulDatum(name, value);
    case NDataComponent::kDiv: return data.DivDatum(name, value);
    default: ADD_FAILURE() << "not a changing operation"; return false;
    }
}

NDatum Stored(NDataComponent& data, const char* name)
{
    NDatum out;
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // If the name is missing, the failure is noted and an empty datum is returned.
    EXPECT_TRUE(data.GetDatum(Id(name), out)) << name;
    return out;
}

class NDataComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gHookCalls.clear();
        gChangeCalls.clear();
        gHookAnswer = true;
        // The component is bound to mEntity, which is the owner the listeners are expected to be
        // given.
        mData = CreateComponent<NDataComponent>(&mEntity);
        // A live entity with a GUID, so handle texts name it.
        CreateComponent<NGUIDComponent>(&mTarget)->SetGuid(kTargetGuid);
        // Both steps are needed for handle texts: the component carries the GUID, and the global
        // registry links it to the entity.
        gObjectGuids.Set(&mTarget, kTargetGuid);
    }

    // The registry outlives the fixture, so the entry has to go before mTarget is destroyed, or it
    // would point at a dead entity.
    void TearDown() override { gObjectGuids.Erase(&mTarget); }

    NEntity mEntity;
    NEntity mTarget;
    NDataComponent* mData = nullptr;
    NArray<NString> mStrings;
};

TEST_F(NDataComponentTest, IsTheSerialComponentNamedData)
{
    EXPECT_EQ(mData->GetComponentName(), Id("Data"));
    EXPECT_TRUE(mData->IsA(NSerialComponent::StaticTypeId()));
    EXPECT_TRUE(mData->IsA(NDefinedComponent::StaticTypeId()));
    EXPECT_TRUE(mData->IsA(NComponent::StaticTypeId()));
    // Unlike the achievements, whose state outlasts the deletion of their entity, these values are
    // not marked for saving at that point.
    EXPECT_FALSE(mData->SavesWhenDeleted());
    EXPECT_EQ(GetComponent<NDataComponent>(&mEntity), mData);
}

TEST_F(NDataComponentTest, LoadsEveryKindWordFromDatumChildren)
{
    // Kind words match in any case. Vectors take as many numbers as they have parts: "1 2 3" gives
    // a Vec2 of 1 and 2, and "4" gives a Vec3 of 4, 0, 0. Blanks around a bool are ignored, but
    // those in a String are kept. A missing "Value" gives an Int of 0, and the handle text
    // "ffffffff" gives the null handle.
    const struct
    {
        const char* name;
        const char* type;
        const char* value; // null: no "Value"
        NDatum expected;
    } cases[] = {
        {"Count", "Int", "7", NDatum::MakeInt(7)},
        {"Speed", "FLOAT", "2", NDatum::MakeFloat(2.0f)},
        {"Open", "bool", " Yes ", NDatum::MakeBool(true)},
        {"Flat", "Vec2", "1 2 3", NDatum::MakeVec2(Vec2(1, 2))},
        {"Point", "Vec3", "4", NDatum::MakeVec3(Vec3(4, 0, 0))},
        {"Tint", "vec4", "0.5 0.25 1 -1", NDatum::MakeVec4(Vec4(0.5f, 0.25f, 1, -1))},
        {"Label", "String", "  Mixed Case  ", MakeStringDatum(NString("  Mixed Case  "))},
        {"Kind", "HashedString", "DataTestKind", NDatum::MakeHashedString(Id("DataTestKind"))},
        {"Target", "Handle", "0000002a", NDatum::MakeHandle(mTarget.GetHandle())},
        {"Nobody", "Handle", "ffffffff", NDatum::MakeHandle(NHandle())},
        {"NoValue", "Int", nullptr, NDatum::MakeInt(0)},
        // Declared only: the value is never read for these words.
        {"Turn", "Quat", "1 2 3 4", NDatum()},
        {"Raw", "VoidPtr", "1234", NDatum()},
        {"Fn", "Callback", "1234", NDatum()},
        {"Grid", "Matrix", "1", NDatum()},
        {"Odd", "NoSuchKind", "1", NDatum()},
    };
    NDefNode block = DataBlock({});
    for (const auto& c : cases)
        block.AddChild(DatumNode(c.name, c.type, c.value));
    // Skipped: a "Datum" without "Type" or without "Name", and other children.
    block.AddChild(DatumNode("Untyped", nullptr, "1"));
    // This entry has no name to look up afterwards, so only the count below can show that it was
    // skipped.
    block.AddChild(DatumNode(nullptr, "Int", "1"));
    NDefNode other = DatumNode("Stranger", "Int", "1");
    // It keeps valid "Name", "Type" and "Value" attributes, so its node name alone is what gets it
    // skipped.
    other.SetName(Id("Other"));
    block.AddChild(other);

    mData->Load(block, mStrings, false);

    // The five kinds whose value is not read still count, since each leaves its name in the table
    // with an empty datum.
    EXPECT_EQ(mData->GetDatums().GetCount(), std::size(cases));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(SameDatum(Stored(*mData, c.name), c.expected));
    }
    EXPECT_FALSE(mData->HasDatum(Id("Untyped")));
    EXPECT_FALSE(mData->HasDatum(Id("Stranger")));
}

TEST_F(NDataComponentTest, UnreadKindWordKeepsTheEarlierValue)
{
    mData->Load(DataBlock({DatumNode("Turn", "Int", "5")}), mStrings, false);
    // On a new name "Quat" would leave an empty datum; on a name already held it must not wipe the
    // 5.
    mData->Load(DataBlock({DatumNode("Turn", "Quat", "1 0 0 0")}), mStrings, false);
    EXPECT_TRUE(SameDatum(Stored(*mData, "Turn"), NDatum::MakeInt(5)));
}

TEST_F(NDataComponentTest, SaveWritesOneDatumChildPerValueInIdOrder)
{
    // Numbers with fractions are written with six decimals and kind words in lower case. A
    // quaternion, pointer or callback keeps its kind word but loses its value, while a matrix or
    // an empty datum is written by name alone.
    const struct
    {
        const char* name;
        NDatum datum;
        const char* type;  // null: no "Type"
        const char* value; // null: no "Value"
    } cases[] = {
        {"SaveInt", NDatum::MakeInt(-12), "int", "-12"},
        {"SaveFloat", NDatum::MakeFloat(0.5f), "float", "0.500000"},
        {"SaveBool", NDatum::MakeBool(false), "bool", "false"},
        {"SaveVec2", NDatum::MakeVec2(Vec2(1, 2.5f)), "vec2", "1.000000 2.500000"},
        {"SaveVec3", NDatum::MakeVec3(Vec3(1, 2.5f, -3)), "vec3", "1.000000 2.500000 -3.000000"},
        {"SaveVec4", NDatum::MakeVec4(Vec4(1, 2, 3, 4)), "vec4", "1.000000 2.000000 3.000000 4.000000"},
        {"SaveMatrix", NDatum::MakeMatrix(NMatrix()), nullptr, nullptr},
        {"SaveQuat", NDatum::MakeQuat(Quat()), "quat", nullptr},
        {"SaveString", MakeStringDatum(NString("Some Text")), "string", "Some Text"},
        {"SaveName", NDatum::MakeHashedString(Id("DataTestSavedName")), "hashedstring", "DataTestSavedName"},
        {"SaveHandle", NDatum::MakeHandle(mTarget.GetHandle()), "handle", "0000002a"},
        {"SaveNullHandle", NDatum::MakeHandle(NHandle()), "handle", "ffffffff"},
        {"SavePointer", NDatum::MakeVoidPtr(&mEntity), "voidptr", nullptr},
        {"SaveCallback", NDatum::MakeCallback(&SampleCallback), "callback", nullptr},
        {"SaveEmpty", NDatum(), nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        // SetDatum refuses names the table does not hold, so each name is created first.
        mData->InitDatum(Id(c.name));
        ASSERT_TRUE(mData->SetDatum(Id(c.name), c.datum));
    }
    NDefNode node;
    mData->Save(node, mStrings);

    ASSERT_EQ(node.GetChildCount(), std::size(cases));
    // Starts at 1 to compare each child with the one before. The strict comparison also rules out
    // two children with the same id.
    for (uint32_t i = 1; i < node.GetChildCount(); ++i)
        EXPECT_LT(node.GetChild(i - 1).GetAttribute(Id("Name")).ToHashedString(),
                  node.GetChild(i).GetAttribute(Id("Name")).ToHashedString());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const NDefNode* found = nullptr;
        // The children stand in id order, not in the order of the table, so each is searched for
        // by name.
        for (const NDefNode& child : node.GetChildren())
        {
            if (child.GetAttribute(Id("Name")) == c.name)
                found = &child;
        }
        // Has to stop the test here, as the lines below dereference the pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetName(), Id("Datum"));
        EXPECT_EQ(found->HasAttribute(Id("Type")), c.type != nullptr);
        EXPECT_EQ(found->HasAttribute(Id("Value")), c.value != nullptr);
        // A missing attribute reads as the empty text.
        EXPECT_STREQ(found->GetAttribute(Id("Type")).GetText(), c.type != nullptr ? c.type : "");
        EXPECT_STREQ(found->GetAttribute(Id("Value")).GetText(), c.value != nullptr ? c.value : "");
    }
}

TEST_F(NDataComponentTest, SavedValuesLoadBackOverThoseOfTheDefinitions)
{
    mData->Load(DataBlock({DatumNode("Score", "Int", "7"), DatumNode("Speed", "Float", "0.5"),
                           DatumNode("Pos", "Vec3", "1 2 3"), DatumNode("Who", "Handle", "0000002a"),
                           DatumNode("Kind", "HashedString", "DataTestKind"), DatumNode("Spin", "Quat", "")}),
                mStrings, false);
    // Moves the score from 7 to 12, so the saved value differs from the one the definitions give.
    mData->AddDatum(Id("Score"), NDatum::MakeInt(5));
    NDefNode saved;
    mData->Save(saved, mStrings);

    NEntity restoredEntity;
    NDataComponent* restored = CreateComponent<NDataComponent>(&restoredEntity);
    // Follows the order of a real restore: definitions first, with the flag false, then the saved
    // node with the flag true. Loading them the other way round would put the score back to 7.
    restored->Load(DataBlock({DatumNode("Score", "Int", "7"), DatumNode("Extra", "Bool", "true")}), mStrings, false);
    restored->Load(saved, mStrings, true);

    EXPECT_TRUE(SameDatum(Stored(*restored, "Score"), NDatum::MakeInt(12)));
    EXPECT_TRUE(SameDatum(Stored(*restored, "Speed"), NDatum::MakeFloat(0.5f)));
    EXPECT_TRUE(SameDatum(Stored(*restored, "Pos"), NDatum::MakeVec3(Vec3(1, 2, 3))));
    EXPECT_TRUE(SameDatum(Stored(*restored, "Who"), NDatum::MakeHandle(mTarget.GetHandle())));
    EXPECT_TRUE(SameDatum(Stored(*restored, "Kind"), NDatum::MakeHashedString(Id("DataTestKind"))));
    // Declared only, so saved by its name alone, which loading skips.
    EXPECT_FALSE(restored->HasDatum(Id("Spin")));
    // The saved node knows nothing of "Extra", so the value from the definitions stays.
    EXPECT_TRUE(SameDatum(Stored(*restored, "Extra"), NDatum::MakeBool(true)));
}

TEST_F(NDataComponentTest, SavingTwiceIntoAnEntityStateWritesEachValueOnce)
{
    mData->Load(DataBlock({DatumNode("A", "Int", "1"), DatumNode("B", "Float", "2")}), mStrings, false);
    NEntitySaveState state;
    SaveComponentState(mData, state);
    // The second save must replace the first one's children; adding to them would give four
    // instead of two.
    SaveComponentState(mData, state);
    const NDefNode& node = state.mNode.FindChild(0, Id("Data"));
    ASSERT_FALSE(node.IsNull());
    EXPECT_EQ(node.GetChildCount(), 2u);
}

TEST_F(NDataComponentTest, AddReadsTheArgumentFieldOfTheStoredKind)
{
    mData->Load(DataBlock({DatumNode("Count", "Int", "7")}), mStrings, false);
    // The stored kind decides which field of the argument is read: 7 plus the int field 3 gives
    // 10. Nothing is converted, so the Float 2.5 below adds 0 rather than 2 or 3.
    EXPECT_TRUE(mData->AddDatum(Id("Count"), NDatum::MakeInt(3)));
    EXPECT_TRUE(SameDatum(Stored(*mData, "Count"), NDatum::MakeInt(10)));
    // The Float argument's int field is 0.
    EXPECT_TRUE(mData->AddDatum(Id("Count"), NDatum::MakeFloat(2.5f)));
    EXPECT_TRUE(SameDatum(Stored(*mData, "Count"), NDatum::MakeInt(10)));
}

TEST_F(NDataComponentTest, ChangingOperationsOnTheOwnTable)
{
    // kSet replaces the kind along with the value, while arithmetic keeps an Int an Int: 7 divided
    // by 2 is 3. Dividing a Float by zero counts as a success and gives infinity. In the first
    // kMax row the result equals the stored 7, yet the listener is still expected to be told.
    const struct
    {
        NDataComponent::Operation operation;
        NDatum stored;
        NDatum argument;
        NDatum expected;
    } cases[] = {
        {NDataComponent::kSet, NDatum::MakeInt(7), MakeStringDatum(NString("now text")),
         MakeStringDatum(NString("now text"))},
        {NDataComponent::kAdd, NDatum::MakeFloat(1.5f), NDatum::MakeFloat(1.0f), NDatum::MakeFloat(2.5f)},
        {NDataComponent::kSub, NDatum::MakeInt(7), NDatum::MakeInt(10), NDatum::MakeInt(-3)},
        {NDataComponent::kMin, NDatum::MakeInt(7), NDatum::MakeInt(3), NDatum::MakeInt(3)},
        {NDataComponent::kMax, NDatum::MakeInt(7), NDatum::MakeInt(3), NDatum::MakeInt(7)},
        {NDataComponent::kMul, NDatum::MakeInt(7), NDatum::MakeInt(-3), NDatum::MakeInt(-21)},
        {NDataComponent::kDiv, NDatum::MakeInt(7), NDatum::MakeInt(2), NDatum::MakeInt(3)},
        {NDataComponent::kDiv, NDatum::MakeFloat(1.0f), NDatum::MakeFloat(0.0f),
         NDatum::MakeFloat(std::numeric_limits<float>::infinity())},
        // Arithmetic on other kinds empties the value and still succeeds.
        {NDataComponent::kAdd, MakeStringDatum(NString("text")), NDatum::MakeInt(1), NDatum()},
        {NDataComponent::kMax, NDatum::MakeBool(true), NDatum::MakeBool(true), NDatum()},
    };
    mData->GetChangeListeners().Add(&RecordingListener);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        gChangeCalls.clear();
        // Creates the name in the first round only; later rounds find it and leave it alone, and
        // the SetDatum that follows puts in the new kind and value.
        mData->InitDatum(Id("Value"));
        ASSERT_TRUE(mData->SetDatum(Id("Value"), c.stored));
        // The SetDatum above has told the listener as well. Without this second clearing the count
        // below would be 2.
        gChangeCalls.clear();

        EXPECT_TRUE(CallOperation(*mData, c.operation, Id("Value"), c.argument));
        EXPECT_TRUE(SameDatum(Stored(*mData, "Value"), c.expected));
        ASSERT_EQ(gChangeCalls.size(), 1u);
        EXPECT_EQ(gChangeCalls[0].owner, &mEntity);
        EXPECT_EQ(gChangeCalls[0].name, Id("Value"));
        EXPECT_TRUE(SameDatum(gChangeCalls[0].stored, c.expected));

        // A name the table does not hold: false, nothing added, nobody told.
        EXPECT_FALSE(CallOperation(*mData, c.operation, Id("Missing"), c.argument));
        EXPECT_FALSE(mData->HasDatum(Id("Missing")));
        // Still the one call from the successful operation: the refused one added none.
        EXPECT_EQ(gChangeCalls.size(), 1u);
    }
}

TEST_F(NDataComponentTest, IntDivisionWithoutResultLeavesTheValueAndReportsFalse)
{
    // "Low" holds the smallest 32-bit number. Divided by -1 it would be 2147483648, one more than
    // an int32_t can hold, so it is refused just like a division by zero.
    mData->Load(DataBlock({DatumNode("Count", "Int", "7"), DatumNode("Low", "Int", "-2147483648")}), mStrings,
                false);
    mData->GetChangeListeners().Add(&RecordingListener);
    EXPECT_FALSE(mData->DivDatum(Id("Count"), NDatum::MakeInt(0)));
    // The Float argument's int field is 0 as well.
    EXPECT_FALSE(mData->DivDatum(Id("Count"), NDatum::MakeFloat(2.5f)));
    EXPECT_FALSE(mData->DivDatum(Id("Low"), NDatum::MakeInt(-1)));
    EXPECT_TRUE(SameDatum(Stored(*mData, "Count"), NDatum::MakeInt(7)));
    EXPECT_TRUE(SameDatum(Stored(*mData, "Low"), NDatum::MakeInt(kIntMin)));
    // A refused division leaves the table as it was, so the listeners hear nothing.
    EXPECT_TRUE(gChangeCalls.empty());
}

TEST_F(NDataComponentTest, OnlyInitAndLoadCreateNames)
{
    // Starts at -1 so the test can see that a failed read leaves the caller's datum untouched.
    NDatum out = NDatum::MakeInt(-1);
    EXPECT_FALSE(mData->SetDatum(Id("Door"), NDatum::MakeBool(true)));
    EXPECT_FALSE(mData->HasDatum(Id("Door")));
    EXPECT_FALSE(mData->GetDatum(Id("Door"), out));
    EXPECT_TRUE(SameDatum(out, NDatum::MakeInt(-1)));

    mData->InitDatum(Id("Door"));
    EXPECT_TRUE(SameDatum(Stored(*mData, "Door"), NDatum()));
    EXPECT_TRUE(mData->SetDatum(Id("Door"), NDatum::MakeBool(true)));
    // Initialising a name that already exists must keep its value, so callers may repeat it
    // freely.
    mData->InitDatum(Id("Door"));
    EXPECT_TRUE(SameDatum(Stored(*mData, "Door"), NDatum::MakeBool(true)));
}

TEST_F(NDataComponentTest, NotifyChangedAddsAMissingNameOnlyForListeners)
{
    // Without listeners the call does nothing. With one, the listener has to be handed a stored
    // datum, so the missing name is created with an empty one.
    mData->NotifyChanged(Id("Ghost"));
    EXPECT_FALSE(mData->HasDatum(Id("Ghost")));
    mData->GetChangeListeners().Add(&RecordingListener);
    mData->NotifyChanged(Id("Ghost"));
    EXPECT_TRUE(mData->HasDatum(Id("Ghost")));
    ASSERT_EQ(gChangeCalls.size(), 1u);
    EXPECT_TRUE(SameDatum(gChangeCalls[0].stored, NDatum()));
}

TEST_F(NDataComponentTest, ClearRemovesEveryValueTellingNobody)
{
    mData->Load(DataBlock({DatumNode("A", "Int", "1"), DatumNode("B", "Int", "2")}), mStrings, false);
    // Added after loading, so an empty record at the end speaks for ClearDatums alone.
    mData->GetChangeListeners().Add(&RecordingListener);
    mData->ClearDatums();
    EXPECT_EQ(mData->GetDatums().GetCount(), 0u);
    EXPECT_FALSE(mData->HasDatum(Id("A")));
    EXPECT_TRUE(gChangeCalls.empty());
}

TEST_F(NDataComponentTest, HooksAreAskedOnlyWhileTheLinkedSourceLives)
{
    // The hook would answer true, so each false below shows that it was not asked: first with no
    // source linked, then with one whose entity has been destroyed.
    mData->GetHooks(NDataComponent::kHas).Add(&RecordingHook);
    EXPECT_FALSE(mData->HasDatum(Id("Elsewhere")));
    NHandle stale;
    {
        NEntity gone;
        // The handle outlives the block but the entity does not, which makes the handle stale.
        stale = gone.GetHandle();
    }
    mData->SetLinkedSource(stale);
    EXPECT_FALSE(mData->HasDatum(Id("Elsewhere")));
    EXPECT_TRUE(gHookCalls.empty());

    mData->SetLinkedSource(mTarget.GetHandle());
    EXPECT_TRUE(mData->HasDatum(Id("Elsewhere")));
    ASSERT_EQ(gHookCalls.size(), 1u);
    EXPECT_EQ(gHookCalls[0].source, mTarget.GetHandle());
    EXPECT_EQ(gHookCalls[0].name, Id("Elsewhere"));
    EXPECT_FALSE(gHookCalls[0].hadValue); // the existence test passes no value
}

TEST_F(NDataComponentTest, ReadHookFillsTheOutput)
{
    mData->SetLinkedSource(mTarget.GetHandle());
    // The table itself does not hold "Elsewhere", so the 99 can come only from the hook.
    mData->GetHooks(NDataComponent::kGet).Add(&AnswerNinetyNine);
    NDatum out;
    EXPECT_TRUE(mData->GetDatum(Id("Elsewhere"), out));
    EXPECT_TRUE(SameDatum(out, NDatum::MakeInt(99)));
}

TEST_F(NDataComponentTest, ChangeHooksAnswerInTheTablesPlace)
{
    const NDataComponent::Operation operations[] = {NDataComponent::kSet, NDataComponent::kAdd,
                                                    NDataComponent::kSub, NDataComponent::kMin,
                                                    NDataComponent::kMax, NDataComponent::kMul,
                                                    NDataComponent::kDiv};
    for (NDataComponent::Operation operation : operations)
    {
        SCOPED_TRACE(static_cast<int>(operation));
        // A new entity and component for each operation, so hooks and listeners from the round
        // before are not asked again.
        NEntity entity;
        NDataComponent* data = CreateComponent<NDataComponent>(&entity);
        data->SetLinkedSource(mTarget.GetHandle());
        data->GetChangeListeners().Add(&RecordingListener);
        data->InitDatum(Id("Count"));
        data->SetDatum(Id("Count"), NDatum::MakeInt(7));
        // Added only after the 7 is stored. In the kSet round an earlier hook that answers true
        // would take that write for itself, and the table would never get the value.
        data->GetHooks(operation).Add(&RecordingHook);
        gHookCalls.clear();
        gChangeCalls.clear();

        // A true answer completes the operation: the table keeps its value.
        gHookAnswer = true;
        EXPECT_TRUE(CallOperation(*data, operation, Id("Count"), NDatum::MakeInt(2)));
        // With kAdd, for example, the table would hold 9 had it run the operation itself. No kGet
        // hook is installed, so this reads the table's own value.
        EXPECT_TRUE(SameDatum(Stored(*data, "Count"), NDatum::MakeInt(7)));
        ASSERT_EQ(gHookCalls.size(), 1u);
        EXPECT_TRUE(gHookCalls[0].hadValue);
        // The hook is given the argument 2, not the stored 7.
        EXPECT_TRUE(SameDatum(gHookCalls[0].value, NDatum::MakeInt(2)));
        // Listeners are told once even though the hook did the work and the table did not change.
        EXPECT_EQ(gChangeCalls.size(), 1u);

        // A false answer leaves the operation to the table, which tells the
        // listeners of its own change.
        gHookAnswer = false;
        EXPECT_TRUE(CallOperation(*data, operation, Id("Count"), NDatum::MakeInt(2)));
        EXPECT_EQ(gHookCalls.size(), 2u);
        EXPECT_EQ(gChangeCalls.size(), 2u);
        // With the hook declining and the table lacking the name, nobody carries out the
        // operation, so it fails.
        EXPECT_FALSE(CallOperation(*data, operation, Id("Missing"), NDatum::MakeInt(2)));
    }
}

} // namespace
