#include "data/NSetting.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> gCalls;
void OnChange()
{
    gCalls.push_back("change");
}

constexpr NSetting<bool> kFlag{"Test", "Flag", true};
constexpr NSetting<int32_t> kCount{"Test", "Count", 3};
constexpr NSetting<float> kLevel{"Test", "Level", 0.5f, {0.0f, 2.0f, 0.25f}};
constexpr NSetting<Vec4> kTint{"Test", "Tint", Vec4(0.1f, 0.2f, 0.3f, 1.0f)};
constexpr NSetting<NHashedString> kHost{nullptr, "Host", "Example.invalid"};
constexpr NSetting<float> kChosen{nullptr, "Chosen"};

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
    EXPECT_FALSE(vars.GetVar(Name("Test"), Name("Count")).mHasRange) << "no slider, no range";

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
} // namespace
