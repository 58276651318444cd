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

// A game whose workers end on their own after a given number of checks; the
// wait's clock moves on by a step each time it is read.
class SlowWorkersGame : public TestGame
{
public:
    SlowWorkersGame(int checks, double step) : mEndAfter(checks), mStep(step) {}
    bool AreWorkersBusy() override { return ++mChecks < mEndAfter; }
    double ReadShutdownClock(NTimer&) override { return mShutdownClock += mStep; }
    int mChecks = 0;
    int mEndAfter;
    double mStep;
};

int gBoxes = 0;
PlatformBoxIcon gBoxIcon = PlatformBoxIcon::kError;
std::string gBoxTitle;

// With a positive "DeadlockCheckTime" the shutdown waits for worker threads
// up to that many seconds, whatever the size, warns once and goes on; with 0
// or a negative value it warns never and waits for as long as they run. A
// value that is no finite number is read as the default of 10.
TEST_F(NBaseGameShutdown, TheWaitForWorkersFollowsTheLimit)
{
    ScopedEnv attended("VELK_UNATTENDED", nullptr);
    ScopedEnv ci("CI", nullptr);
    PlatformSetMessageBoxHook([](PlatformBoxIcon icon, const char* title, const char*) {
        ++gBoxes;
        gBoxIcon = icon;
        gBoxTitle = title;
    });
    const struct
    {
        const char* limit;
        double step;    // seconds on the wait's clock per round
        int checks;     // until the workers end
        bool warned;    // else the workers ended: the wait answers true
        double endedAt; // the clock is read each round the workers are busy
    } cases[] = {
        {"0.5", 1.0, 100, true, 1.0},
        {"86400", 100.0, 2000, true, 86500.0},
        {"86400", 100.0, 865, false, 86400.0},
        {"0", 100.0, 2000, false, 199900.0},
        {"-5", 100.0, 2000, false, 199900.0},
        {"10", 1.0, 5, false, 4.0},
        {"nan", 1.0, 100, true, 11.0},
        {"inf", 1.0, 100, true, 11.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.limit) + ", workers end after " + std::to_string(c.checks) + " checks");
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        auto* game = new SlowWorkersGame(c.checks, c.step);
        game->RegisterSettings();
        testing::internal::CaptureStderr();
        NConfigVarMgr::GetInstance().SetFromText(gNullNameId, NHashedString::FromText("DeadlockCheckTime"), c.limit);
        gBoxes = 0;
        gBoxTitle.clear();
        EXPECT_EQ(game->WaitForWorkers(), !c.warned);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_DOUBLE_EQ(game->mShutdownClock, c.endedAt);
        EXPECT_EQ(game->mChecks, c.warned ? int(c.endedAt / c.step) + 1 : c.checks);
        EXPECT_EQ(gBoxes, c.warned ? 1 : 0);
        EXPECT_EQ(said.find("Possible deadlock waiting for threads to shut down.") != std::string::npos, c.warned);
        if (c.warned)
        {
            EXPECT_EQ(gBoxTitle, "VELK Base Game");
            EXPECT_EQ(gBoxIcon, PlatformBoxIcon::kWarning);
        }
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
