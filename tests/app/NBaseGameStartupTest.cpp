/*
 * Takes a game object through its start-up against fake services and checks what gets queued,
 * opened or toggled. InstallCinematics hooks the cinematics service so that a task the game asks
 * for lands in gMade, which the tests count and inspect. The hooks capture nothing, so their
 * counters are globals or statics that have to be reset before a run. Services must be installed
 * before PlayIntroSplash or postinit, since those calls use them.
 */
#include "app/NBaseGame.h"

#include "app/EngineSettings.h"
#include "core/NTaskList.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A start-up cinematic: a task that records its duration.
class FakeCinematic : public NTask
{
public:
    explicit FakeCinematic(const char* id)
    {
        mDefaultId = NHashedString::FromText(id);
        mPhaseMask = 1;
    }
    void Begin() override {}
    void End(bool) override {}
    bool Update(float, float) override { return true; }
    bool WantsUpdates() override { return true; }
    // Starts away from 0, so a test that finds 0 knows the setDuration hook has run.
    float mDuration = 3.0f;
};

std::vector<FakeCinematic*> gMade;
int gTitleMenus = 0;
int gLeadIns = 0;

class NBaseGameStartup : public AppTest
{
protected:
    NBaseGameStartup()
    {
        // The task list is a singleton that outlives a test: a cinematic left in it by one test
        // would still be found by the next.
        NTaskList::DestroyInstance();
        gMade.clear();
        gTitleMenus = 0;
        gLeadIns = 0;
        MakeGame()->RegisterSettings();
    }
    ~NBaseGameStartup() override { NTaskList::DestroyInstance(); }

    void InstallCinematics()
    {
        static FakeCinematics cinematics;
        mGame->GetServices().cinematics = cinematics.Use();
        cinematics.createLogoSplash = [] {
            gMade.push_back(new FakeCinematic("Logo"));
            return static_cast<NTask*>(gMade.back());
        };
        cinematics.createLeadIn = [] {
            // The first lead-in made is called LeadIn1 and later ones LeadIn2, so a test can tell
            // by name which one was started.
            gMade.push_back(new FakeCinematic(++gLeadIns == 1 ? "LeadIn1" : "LeadIn2"));
            return static_cast<NTask*>(gMade.back());
        };
        cinematics.setDuration = [](NTask* task, float seconds) {
            static_cast<FakeCinematic*>(task)->mDuration = seconds;
        };
    }
};

TEST_F(NBaseGameStartup, IntroQueuesLeadInsAroundTheLogoAndQuickStartMakesThemInstant)
{
    InstallCinematics();
    NConfigVarMgr::GetInstance().SetFromText(gNullNameId, NHashedString::FromText("QuickStart"), "true");
    EXPECT_EQ(mGame->IsQuickStart(), 1);
    mGame->PlayIntroSplash();
    ASSERT_EQ(gMade.size(), 3u);
    for (FakeCinematic* cinematic : gMade)
        EXPECT_FLOAT_EQ(cinematic->mDuration, 0.0f);
}

TEST_F(NBaseGameStartup, PostinitStartsTheFirstCinematicOrElseTheTitleMenu)
{
    static FakeMenus menus;
    mGame->GetServices().menus = menus.Use();
    menus.openTitle = [] {
        ++gTitleMenus;
        return true;
    };
    mGame->OpenWindow();
    mGame->postinit();
    EXPECT_EQ(gTitleMenus, 1);
    EXPECT_TRUE(mGame->IsRunning());
    EXPECT_TRUE(mGame->Window()->mShown);

    // With the engine's intro the queue holds cinematics: no menu, the first runs.
    InstallCinematics();
    gTitleMenus = 0;
    mGame->postinit();
    EXPECT_EQ(gTitleMenus, 0);
    ASSERT_EQ(gMade.size(), 3u);
    // Three cinematics were made, yet the logo has not entered the task list: it waits behind the
    // first lead-in.
    EXPECT_TRUE(NTaskList::GetInstance()->HasTask(NHashedString::FromText("LeadIn1")));
    EXPECT_FALSE(NTaskList::GetInstance()->HasTask(NHashedString::FromText("Logo")));
}

TEST_F(NBaseGameStartup, ConsoleOpensAtStartOnlyWhereDemoModeAllowsIt)
{
    static int toggles = 0;
    // The initialiser runs once per process, so a repeated run of the test needs this reset.
    toggles = 0;
    static FakeConsole console;
    mGame->GetServices().console = console.Use();
    console.toggle = [] { ++toggles; };
    mGame->OpenWindow();
    NConfigVarMgr& vars = NConfigVarMgr::GetInstance();
    vars.SetFromText(gNullNameId, NHashedString::FromText("StartInConsole"), "true");
    vars.SetFromText(gNullNameId, NHashedString::FromText("DemoMode"), "true");
    mGame->postinit();
    EXPECT_EQ(toggles, 0);
    vars.SetFromText(gNullNameId, NHashedString::FromText("DemoMode"), "false");
    mGame->postinit();
    EXPECT_EQ(toggles, 1);
}
} // namespace
