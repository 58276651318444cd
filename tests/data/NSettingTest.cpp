#include "data/NSetting.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> gCalls;
void OnChange()
{
    gCalls.push_back("change");
}

constexpr NSetting<bool> kFlag{FixedName<"Test">, FixedName<"Flag">, true};
constexpr NSetting<int32_t> kCount{
    FixedName<"Test">, FixedName<"Count">, 3, {-10.0f, 10.0f, 0.0f, true, -20.0f, 20.0f}};
constexpr NSetting<float> kLevel{FixedName<"Test">, FixedName<"Level">, 0.5f, {0.0f, 2.0f, 0.25f}};
constexpr NSetting<Vec4> kTint{FixedName<"Test">, FixedName<"Tint">, Vec4(0.1f, 0.2f, 0.3f, 1.0f), {0.0f, 1.0f}};
constexpr NSetting<NHashedString> kHost{nullptr, FixedName<"Host">, "Example.invalid"};
constexpr NSetting<float> kChosen{nullptr, FixedName<"Chosen">, {1.0f, 179.0f}};
constexpr NSetting<float> kRate{nullptr, FixedName<"Rate">, 60.0f};
constexpr NSetting<int32_t> kPicked{nullptr, FixedName<"Picked">};

NHashedString Name(const char* text)
{
    return NHashedString::FromText(text);
}

class NSettingTest : public ::testing::Test
{
protected:
    void SetUp() override { gCalls.clear(); }
    void TearDown() override { NConfigVarMgr::DestroyInstance(); }
};

TEST_F(NSettingTest, RegistersTheVariableTheTextNamesWithTheDeclaredDefaultAndRange)
{
    kFlag.Register();
    kCount.Register();
    kLevel.Register();
    kTint.Register();
    kHost.Register();
    kChosen.Register(60.0f);
    kRate.Register();
    kPicked.Register(4);
    NConfigVarMgr& vars = NConfigVarMgr::GetInstance();

    const NConfigVar& flag = vars.GetVar(Name("Test"), Name("Flag"));
    EXPECT_EQ(flag.mType, kConfigVarBool);
    EXPECT_TRUE(flag.mDefault.mBool);
    EXPECT_EQ(&flag, &kFlag.Var());
    EXPECT_EQ(vars.GetVar(Name("Test"), Name("Count")).mDefault.mInt, 3);
    EXPECT_EQ(vars.GetVar(gNullNameId, Name("Host")).mDefault.mName, Name("example.invalid"));
    EXPECT_FLOAT_EQ(vars.GetVar(gNullNameId, Name("Chosen")).mDefault.mFloat, 60.0f);

    const NConfigVar& level = vars.GetVar(Name("Test"), Name("Level"));
    EXPECT_TRUE(level.mHasRange);
    EXPECT_FLOAT_EQ(level.mMinimum.mFloat, 0.0f);
    EXPECT_FLOAT_EQ(level.mMaximum.mFloat, 2.0f);
    EXPECT_FLOAT_EQ(level.mStep.mFloat, 0.25f);
    EXPECT_FALSE(level.mHeldInRange);
    // A range in the number's own type; a step only for a slider; values
    // held only where it says so, in ends of their own.
    const NConfigVar& count = vars.GetVar(Name("Test"), Name("Count"));
    EXPECT_TRUE(count.mHasRange);
    EXPECT_EQ(count.mMinimum.mInt, -10);
    EXPECT_EQ(count.mMaximum.mInt, 10);
    EXPECT_EQ(count.mStep.mInt, 0);
    EXPECT_TRUE(count.mHeldInRange);
    EXPECT_EQ(count.mLowest.mInt, -20);
    EXPECT_EQ(count.mHighest.mInt, 20);
    const NConfigVar& tint = vars.GetVar(Name("Test"), Name("Tint"));
    EXPECT_TRUE(tint.mHasRange);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(tint.mMinimum.mVec4[i], 0.0f);
        EXPECT_FLOAT_EQ(tint.mMaximum.mVec4[i], 1.0f);
    }
    EXPECT_FLOAT_EQ(vars.GetVar(gNullNameId, Name("Chosen")).mMaximum.mFloat, 179.0f);
    EXPECT_FALSE(flag.mHasRange);
    // A number declared without a range has none.
    EXPECT_FALSE(kRate.Var().mHasRange);
    EXPECT_FALSE(kRate.Var().mHeldInRange);
    EXPECT_FLOAT_EQ(kRate.Var().mDefault.mFloat, 60.0f);
    EXPECT_FALSE(kPicked.Var().mHasRange);
    EXPECT_EQ(kPicked.Var().mDefault.mInt, 4);

    EXPECT_TRUE(kFlag.Get());
    EXPECT_EQ(kCount.Get(), 3);
    EXPECT_FLOAT_EQ(kLevel.Get(), 0.5f);
    EXPECT_EQ(kTint.Get(), Vec4(0.1f, 0.2f, 0.3f, 1.0f));
    EXPECT_STREQ(kHost.Get().GetText(), "Example.invalid");
}

// Registering announces the value, as the store's Register* do, except for
// an integer, whose callback waits for a change.
TEST_F(NSettingTest, RegistrationRunsTheCallbackExceptForAnInteger)
{
    kFlag.Register(&OnChange);
    EXPECT_EQ(gCalls.size(), 1u);
    kCount.Register(&OnChange);
    EXPECT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(kCount.Var().mCallback, &OnChange);
    kCount.Set(4);
    EXPECT_EQ(gCalls.size(), 2u);
}

TEST_F(NSettingTest, SetAnnouncesOnlyAChange)
{
    kFlag.Register(&OnChange);
    kCount.Register(&OnChange);
    kLevel.Register(&OnChange);
    kTint.Register(&OnChange);
    kHost.Register(&OnChange);
    gCalls.clear();

    kFlag.Set(true);
    kCount.Set(3);
    kLevel.Set(0.5f);
    kTint.Set(Vec4(0.1f, 0.2f, 0.3f, 1.0f));
    kHost.Set(Name("EXAMPLE.INVALID"));
    EXPECT_TRUE(gCalls.empty()) << "equal values (names without case) announce nothing";

    kFlag.Set(false);
    kCount.Set(-1);
    kLevel.Set(1.25f);
    kTint.Set(Vec4(0.1f, 0.2f, 0.3f, 0.5f));
    kHost.Set(Name("other.invalid"));
    EXPECT_EQ(gCalls.size(), 5u);
    EXPECT_FALSE(kFlag.Get());
    EXPECT_EQ(kCount.Get(), -1);
    EXPECT_FLOAT_EQ(kLevel.Get(), 1.25f);
    EXPECT_EQ(kTint.Get(), Vec4(0.1f, 0.2f, 0.3f, 0.5f));
    EXPECT_STREQ(kHost.Get().GetText(), "other.invalid");
}

TEST_F(NSettingTest, ResetGoesBackToTheRegisteredDefaultAndAnnouncesOnlyAChange)
{
    kChosen.Register(60.0f, &OnChange);
    kChosen.Set(90.0f);
    gCalls.clear();
    kChosen.Reset();
    EXPECT_FLOAT_EQ(kChosen.Get(), 60.0f) << "the application's default, not the declaration's";
    EXPECT_EQ(gCalls.size(), 1u);
    kChosen.Reset();
    EXPECT_EQ(gCalls.size(), 1u);
}

TEST_F(NSettingTest, ADeferredChangeIsQueued)
{
    kFlag.Register(&OnChange);
    gCalls.clear();
    NConfigVarMgr::GetInstance().SetDeferCallbacks(true);
    kFlag.Set(false);
    EXPECT_TRUE(gCalls.empty());
    NConfigVarMgr::GetInstance().SetDeferCallbacks(false);
    EXPECT_EQ(gCalls.size(), 1u);
}

// Registering gives its range and callback to the record it appends, also
// when a lookup left a placeholder of the same name before it (a callback run
// at once may look up a setting not yet registered) and appends one after it.
void LookUpCount()
{
    kCount.Var();
}

TEST_F(NSettingTest, TheRangeGoesToTheRecordRegistered)
{
    kLevel.Register(&LookUpCount);
    kCount.Register(&OnChange);
    const NArray<NConfigVar>& records = NConfigVarMgr::GetInstance().GetSection(Name("Test")).mVars;
    ASSERT_EQ(records.GetCount(), 3u);
    EXPECT_EQ(records[0].mType, kConfigVarFloat);
    EXPECT_FLOAT_EQ(records[0].mMaximum.mFloat, 2.0f);
    EXPECT_EQ(records[1].mType, kConfigVarPlaceholder);
    EXPECT_FALSE(records[1].mHasRange);
    EXPECT_EQ(records[1].mCallback, nullptr);
    EXPECT_EQ(records[2].mType, kConfigVarInt);
    EXPECT_TRUE(records[2].mHasRange);
    EXPECT_EQ(records[2].mMaximum.mInt, 10);
    EXPECT_EQ(records[2].mCallback, &OnChange);
}

// An integer held only from below: its upper end is the most 32 bits hold,
// so every number up to it is used as written.
TEST_F(NSettingTest, AnIntegerWithoutAnUpperEndIsHeldOnlyByWhat32BitsHold)
{
    constexpr float kNoUpperEnd = std::numeric_limits<float>::infinity();
    constexpr NSetting<int32_t> kSide{
        FixedName<"Test">, FixedName<"Side">, -1, {320.0f, 0.0f, 0.0f, true, 320.0f, kNoUpperEnd}};
    kSide.Register();
    EXPECT_EQ(kSide.Var().mHighest.mInt, INT32_MAX);
    EXPECT_TRUE(NConfigVarMgr::GetInstance().SetFromText(Name("Test"), Name("Side"), "2147483647"));
    EXPECT_EQ(kSide.Get(), INT32_MAX);
}

// A key names its variable on each use: the store may be ended and made
// again (as between tests) and the key still finds the new one.
TEST_F(NSettingTest, AKeyFindsTheVariableOfTheCurrentStore)
{
    kCount.Register();
    kCount.Set(7);
    NConfigVarMgr::DestroyInstance();
    kCount.Register();
    EXPECT_EQ(kCount.Get(), 3);
    EXPECT_EQ(kChosen.Var().mType, kConfigVarPlaceholder) << "an unregistered key reads a placeholder";
    EXPECT_EQ(kChosen.Get(), 0.0f);
}

// Reading and writing a setting looks no name up by text once its section
// and name have been met: the key keeps their ids.
TEST_F(NSettingTest, AKeyLooksItsNamesUpOnlyAtItsFirstUse)
{
    kLevel.Register();
    kRate.Register();
    NHashedStringTable* names = NHashedStringTable::GetInstance();
    const uint64_t before = names->GetLookupCount();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(kLevel.Get(), 0.5f);
        EXPECT_FLOAT_EQ(kRate.Get(), 60.0f);
        kLevel.Set(0.75f);
        kLevel.Reset();
    }
    EXPECT_EQ(names->GetLookupCount(), before);
    EXPECT_EQ(kLevel.SectionId(), Name("Test"));
    EXPECT_EQ(kRate.SectionId(), gNullNameId);
}
} // namespace
