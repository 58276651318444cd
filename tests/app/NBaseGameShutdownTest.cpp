#include "app/NBaseGame.h"

#include "app/EngineSettings.h"
#include "core/NThreadTagger.h"
#include "data/NSaveMgr.h"
#include "entity/NEntity.h"
#include "platform/Platform.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ServiceFakes.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class NBaseGameShutdown : public AppTest
{
protected:
    NBaseGameShutdown() { MakeGame()->RegisterSettings(); }
};

TEST_F(NBaseGameShutdown, NoWorkerMeansNoWait)
{
    EXPECT_TRUE(mGame->WaitForWorkers());
    EXPECT_DOUBLE_EQ(mGame->mShutdownClock, 0.0);
}

TEST_F(NBaseGameShutdown, ABusyWorkerEndsTheWaitAfterOneWarning)
{
    mGame->mWorkersBusy = true;
    EXPECT_FALSE(mGame->WaitForWorkers());
    // The clock is read each round until it passes the 10 seconds.
    EXPECT_DOUBLE_EQ(mGame->mShutdownClock, 11.0);
}

// A game whose workers end on their own only after very many checks: a wait
// that never looks at its clock ends there instead of hanging the test.
class SlowWorkersGame : public TestGame
{
public:
    bool AreWorkersBusy() override { return ++mChecks < 100000; }
    int mChecks = 0;
};

PlatformBoxIcon gBoxIcon = PlatformBoxIcon::kError;
std::string gBoxTitle;

// The wait for worker threads always ends: a limit of 0 or less, or one that
// is no finite number, waits as long as the default, and none waits longer
// than ten minutes. A limit below a second is used as it is.
TEST_F(NBaseGameShutdown, TheWaitForWorkersEndsWhateverTheLimit)
{
    ScopedEnv attended("VELK_UNATTENDED", nullptr);
    ScopedEnv ci("CI", nullptr);
    PlatformSetMessageBoxHook([](PlatformBoxIcon icon, const char* title, const char*) {
        gBoxIcon = icon;
        gBoxTitle = title;
    });
    const struct
    {
        const char* limit;
        double warnedAt; // the clock is read each round until it passes the limit
    } cases[] = {{"0", 11.0},   {"-5", 11.0},    {"nan", 11.0},
                 {"inf", 11.0}, {"0.5", 1.0},    {"86400", 601.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.limit);
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        auto* game = new SlowWorkersGame();
        game->RegisterSettings();
        testing::internal::CaptureStderr();
        NConfigVarMgr::GetInstance().SetFromText(gNullNameId, NHashedString::FromText("DeadlockCheckTime"), c.limit);
        gBoxTitle.clear();
        EXPECT_FALSE(game->WaitForWorkers());
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_DOUBLE_EQ(game->mShutdownClock, c.warnedAt);
        EXPECT_EQ(gBoxTitle, "VELK Base Game");
        EXPECT_EQ(gBoxIcon, PlatformBoxIcon::kWarning);
        EXPECT_NE(said.find("Possible deadlock waiting for threads to shut down."), std::string::npos);
    }
    PlatformSetMessageBoxHook(nullptr);
}

TEST_F(NBaseGameShutdown, AWorkerStillRunningKeepsTheSharedSingletons)
{
    EngineSettings::kWidthWindowed.Set(777);
    mGame->Teardown(false);
    // The settings store a worker may still read was not deleted under it.
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 777);

    mGame->Teardown(true);
    // Deleted now: a fresh store knows no value.
    EXPECT_EQ(EngineSettings::kWidthWindowed.Get(), 0);
    NThreadTagger::GetInstance();
}

TEST_F(NBaseGameShutdown, DeviceIsShutDownAfterTheRenderAssets)
{
    static std::vector<std::string> order;
    static FakeDevice* device = nullptr;
    order.clear();
    mGame->OpenWindow();
    device = &mGame->mDeviceFake;
    static FakeRender render;
    mGame->GetServices().render = render.Use();
    render.teardown = [] {
        order.push_back(device->IsInitialised() ? "assets with device" : "assets without device");
    };
    mGame->Teardown(true);
    EXPECT_EQ(order, (std::vector<std::string>{"assets with device"}));
    EXPECT_FALSE(mGame->mDeviceFake.IsInitialised());
}
} // namespace

namespace
{
TEST_F(NBaseGameShutdown, NothingLogsAfterTheTeardown)
{
    mGame->Teardown(true);
    EXPECT_FALSE(mGame->IsLoggingEnabled());
    EXPECT_FALSE(NCoreApp::ShouldLog());
    mGame->SetLoggingEnabled(true);
    EXPECT_FALSE(mGame->IsLoggingEnabled());
}
} // namespace

namespace
{
// The later subsystems' singletons go after the save store and before the handles.
TEST_F(NBaseGameShutdown, LaterSubsystemsAreTornDownBetweenTheSaveStoreAndTheHandles)
{
    static NEntity* entity = nullptr;
    static std::vector<std::string> seen;
    seen.clear();
    entity = new NEntity();
    NSaveMgr::GetInstance()->GetDefaultPackage().mEntityStates.FindOrInsert(5).mTexts.Add(NString("kept"));
    mGame->mTeardownEarly = [] {
        seen.push_back(NSaveMgr::GetInstance()->HasEntityState(5) ? "store alive" : "store gone");
        seen.push_back(entity->GetHandle().Get() == entity ? "handles alive" : "handles gone");
    };
    mGame->Teardown(true);
    EXPECT_EQ(seen, (std::vector<std::string>{"store gone", "handles alive"}));
    NSaveMgr::DestroyInstance();
    delete entity;
}
} // namespace
