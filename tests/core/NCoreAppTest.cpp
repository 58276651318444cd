/*
 * Follows the life of the single application object: created on demand as a bare core, replaced by
 * a game's own application, and torn down. That object is static state shared between tests, so
 * the fixture clears it around each one. DestroyInstance(true) keeps GetInstance from creating a
 * new object until DestroyInstance(false) is called.
 */
#include "core/NCoreApp.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class NCoreAppTest : public testing::Test
{
protected:
    // Passing false leaves creation on demand possible, so each test starts without an object but
    // can still get one.
    void SetUp() override { NCoreApp::DestroyInstance(false); }
    void TearDown() override { NCoreApp::DestroyInstance(false); }
};

class TestApp : public NCoreApp
{
public:
    // Construction alone registers the object, so creating a TestApp is enough to replace the
    // current instance.
    TestApp() { SetInstance(this); }
    const char* GetProductName() const override { return "Test Product"; }
    bool IsBareCore() const override { return false; }
    void SetLoggingEnabled(bool on) override { SetLoggingFlag(on); }
};
}

TEST_F(NCoreAppTest, BareCoreGivesTheBaseAnswers)
{
    const NCoreApp* app = NCoreApp::GetInstance();
    ASSERT_NE(app, nullptr);
    const struct
    {
        const char* actual;
        const char* expected;
    } names[] = {
        {app->GetConfigFolder(), "Config\\"},
        {app->GetLocalizationFolder(), "Localization\\"},
        {app->GetLogsFolder(), "Logs\\"},
        {app->GetProductName(), "VELK Core"},
        {app->GetCompanyName(), "Greyfold Studio"},
        {app->GetGamesFolderName(), "My Games"},
    };
    for (const auto& name : names)
        EXPECT_STREQ(name.actual, name.expected);
    EXPECT_TRUE(app->UsesUtf8Strings());
    EXPECT_TRUE(app->IsBareCore());
    EXPECT_FALSE(app->IsLoggingEnabled());
    EXPECT_FALSE(NCoreApp::ShouldLog());
}

TEST_F(NCoreAppTest, OneObjectUntilTheTeardownThenNone)
{
    NCoreApp* first = NCoreApp::GetInstance();
    EXPECT_EQ(NCoreApp::GetInstance(), first);

    NCoreApp::DestroyInstance(true);
    EXPECT_EQ(NCoreApp::GetInstance(), nullptr);
    // ShouldLog must cope with there being no application and answers false.
    EXPECT_FALSE(NCoreApp::ShouldLog());

    NCoreApp::DestroyInstance(false);
    EXPECT_NE(NCoreApp::GetInstance(), nullptr);
}

TEST_F(NCoreAppTest, GameApplicationReplacesTheBareOneAndDecidesLogging)
{
    ASSERT_TRUE(NCoreApp::GetInstance()->IsBareCore());
    TestApp* game = new TestApp();
    EXPECT_EQ(NCoreApp::GetInstance(), game);
    EXPECT_STREQ(NCoreApp::GetInstance()->GetProductName(), "Test Product");

    EXPECT_FALSE(NCoreApp::ShouldLog());
    // The override forwards to SetLoggingFlag, and the static ShouldLog then reports the new
    // state.
    game->SetLoggingEnabled(true);
    EXPECT_TRUE(NCoreApp::ShouldLog());

    delete game; // leaves no dangling application behind
    // With the game gone, GetInstance creates a bare core again.
    EXPECT_TRUE(NCoreApp::GetInstance()->IsBareCore());
}
