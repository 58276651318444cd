// The demo mode's idle watch and the game's two menu screens, with the real
// menu manager: when the demo idle menu opens, what the count does under
// menus and input, the menu's countdown label and its way back to the title,
// and the game-end menu the game flow opens.

#include "game/IdleComponent.h"

#include "app/EngineSettings.h"
#include "entity/ComponentAccess.h"
#include "game/DemoIdleMenu.h"
#include "game/GameEndMenu.h"
#include "game/GameFlow.h"
#include "input/NControlMgr.h"
#include "tests/game/BrackwinAppFixture.h"
#include "tests/support/ServiceFakes.h"
#include "ui/NLocMgr.h"
#include "ui/NMenuItem.h"
#include "ui/NMenuMgr.h"
#include "ui/PauseMenu.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Steps the idle watch and the menus by hand-fed frame times, using the real menu manager and a
// fake way to the title. Frame ticks the watch, then a demo idle menu if one is on top, then
// updates the manager, so a test decides exactly how much time passes. Going to the title is faked
// by raising this counter and opening a StillMenu; the fixture sets the counter back to zero for
// each test.
int gTitleOpens = 0;

// A menu that stops the idle count, as the title menu does.
class StillMenu : public NMenu
{
};

class IdleComponentTest : public BrackwinAppTest
{
protected:
    IdleComponentTest()
    {
        mApp->registerConfigVars();
        // The package has to be a source before the string file inside it is added.
        NStreamMgr::GetInstance()->AddPackageSource((std::string(VELK_PACKAGE_DIR) + "/Brackwin.npk").c_str());
        NLocMgr::GetInstance()->AddStringFile("BrackwinGame.txt");
        NLocMgr::GetInstance()->SetDefaultPath(true);
        NLocMgr::GetInstance()->SetDefaultPath(false);
        InstallGameMenuAccess();
        gTitleOpens = 0;
        // Static because it must outlive the constructor: the services still reach the callbacks
        // set below while the test runs.
        static FakeMenus menus;
        mApp->GetServices().menus = menus.Use();
        // Forwards to the real manager, so the watch reacts to the menus a test actually opens.
        menus.blockingCount = [] { return NMenuMgr::GetInstance()->CountBlockingMenus(); };
        menus.openTitle = [] {
            ++gTitleOpens;
            NMenuMgr::GetInstance()->OpenMenu(new StillMenu());
            return true;
        };
        NControlMgr::GetInstance()->AddGroup(Id("Gameplay"), false, true, false, false);
        // Kept so that a test can write a value into it and so play the part of the player's
        // input.
        mControl = NControlMgr::GetInstance()->AddControl(Id("Gameplay"), Id("MoveForward"), false);
        mHolder = new NEntity();
        mIdle = CreateComponent<IdleComponent>(mHolder);
    }

    ~IdleComponentTest() override
    {
        // The holder goes while the menu manager still exists, and takes mIdle with it. Resetting
        // the menu access afterwards removes the hooks installed by the constructor.
        delete mHolder;
        NMenuMgr::DestroyInstance();
        GetGameMenuAccess() = NGameMenuAccess();
        NLocMgr::DestroyInstance();
    }

    // One frame of the phase-1 updates: the watch, then the menus.
    void Frame(float dt)
    {
        // The ticks take the step, but the menu manager takes the running total.
        mTime += dt;
        mIdle->Tick(dt, 1);
        mIdle->LateTick(dt, 1);
        // Nothing else ticks the menus here. Only a demo idle menu on top needs it for its count;
        // other menus get just the manager's update.
        if (auto* menu = dynamic_cast<DemoIdleMenu*>(Menus()->GetTopMenu()))
        {
            menu->Tick(dt, 1);
            menu->LateTick(dt, 1);
        }
        Menus()->Update(mTime);
    }

    static NMenuMgr* Menus() { return NMenuMgr::GetInstance(); }

    template <class T>
    static int Count()
    {
        // Counts by dynamic_cast, so a menu derived from T counts as well.
        int count = 0;
        for (NMenu* menu : Menus()->GetMenus())
            count += dynamic_cast<T*>(menu) != nullptr;
        return count;
    }

    NControl* mControl = nullptr;
    NEntity* mHolder = nullptr;
    IdleComponent* mIdle = nullptr;
    float mTime = 0.0f;
};

TEST_F(IdleComponentTest, InPlayTheDemoIdleMenuOpensInTheFirstFrameAfterFortyFiveSeconds)
{
    EngineSettings::kDemoMode.Set(true);
    // A sixteenth is exact in binary, so 720 frames add up to exactly 45 seconds and the expected
    // frame number does not hang on rounding.
    constexpr float kFrame = 1.0f / 16.0f;
    int frames = 0;
    // The cap ends the loop, and lets the check below fail, if the menu never opens.
    while (Count<DemoIdleMenu>() == 0 && frames < 1000)
    {
        Frame(kFrame);
        ++frames;
    }
    // 45 s is not yet "above 45"; the frame after opens it.
    EXPECT_EQ(frames, 45 * 16 + 1);
    EXPECT_EQ(mIdle->GetIdleTime(), 0.0f);
    // The menu's count runs out 15.99 s later and the game goes back to the title once.
    auto* menu = dynamic_cast<DemoIdleMenu*>(Menus()->GetTopMenu());
    ASSERT_NE(menu, nullptr);
    // Whole seconds are cut, not rounded: 15.99 reads as 15.
    EXPECT_EQ(menu->GetState().GetWholeSeconds(), 15);
    // Twenty seconds run well past the menu's count, so a second trip to the title would show in
    // the counter.
    for (int frame = 0; frame < 20 * 16; ++frame)
        Frame(kFrame);
    EXPECT_EQ(gTitleOpens, 1);
    EXPECT_EQ(Count<DemoIdleMenu>(), 0);
    EXPECT_EQ(Count<StillMenu>(), 1);
}

TEST_F(IdleComponentTest, UnderThePauseMenuFifteenSecondsAreEnough)
{
    EngineSettings::kDemoMode.Set(true);
    Menus()->OpenMenu(new PauseMenu());
    // A frame of no length lets the manager take in the new menu before any idle time is counted.
    Frame(0.0f);
    for (int second = 0; second < 15; ++second)
        Frame(1.0f);
    // Fifteen steps bring the count to exactly 15, which is not yet above the limit; the half
    // second that follows exceeds it.
    EXPECT_EQ(Count<DemoIdleMenu>(), 0);
    Frame(0.5f);
    // The pause menu fades out first.
    Frame(1.0f);
    EXPECT_EQ(Count<DemoIdleMenu>(), 1);
}

TEST_F(IdleComponentTest, OtherMenusFreezeTheCountAndInputResetsIt)
{
    EngineSettings::kDemoMode.Set(true);
    Frame(10.0f);
    EXPECT_EQ(mIdle->GetIdleTime(), 10.0f);
    Menus()->OpenMenu(new StillMenu());
    Frame(0.0f);
    // A hundred seconds would pass either limit. The count staying at 10 shows that it is frozen,
    // neither running on nor reset.
    Frame(100.0f);
    EXPECT_EQ(mIdle->GetIdleTime(), 10.0f);
    EXPECT_EQ(Count<DemoIdleMenu>(), 0);
    Menus()->CloseAll(NMenuMgr::kBack);
    Frame(0.0f);
    // A stick resting a hair above zero counts as input.
    mControl->mValue = 0.01f;
    // Sixty seconds without input would have opened the menu, so the zero comes from the control's
    // value.
    Frame(60.0f);
    EXPECT_EQ(mIdle->GetIdleTime(), 0.0f);
    EXPECT_EQ(Count<DemoIdleMenu>(), 0);
}

TEST_F(IdleComponentTest, OutsideDemoModeItCountsButOpensNothing)
{
    EngineSettings::kDemoMode.Set(false);
    Frame(100.0f);
    EXPECT_EQ(mIdle->GetIdleTime(), 100.0f);
    // One more frame, so that a menu requested in the long frame would have had its chance to
    // appear.
    Frame(0.0f);
    EXPECT_EQ(Count<DemoIdleMenu>(), 0);
}

TEST_F(IdleComponentTest, TheDemoIdleMenuCountsDownOnItsLabelAndResumes)
{
    auto* menu = new DemoIdleMenu(0.0f);
    ASSERT_EQ(menu->GetItemCount(), 2);
    EXPECT_EQ(menu->GetItem(0)->mId, kResumeItemId());
    EXPECT_STREQ(menu->GetItem(0)->mText.GetText(), "Still there? Keep playing");
    EXPECT_EQ(menu->GetItem(0)->mAnchorY, 480.0f);
    EXPECT_EQ(menu->GetCountdownLabel()->mAnchorY, 400.0f);
    EXPECT_FALSE(menu->GetCountdownLabel()->IsSelectable());
    EXPECT_STREQ(menu->GetCountdownLabel()->mText.GetText(), "Back to the title in 15");
    EXPECT_EQ(menu->GetUnderlays().GetCount(), 1u);
    EXPECT_FALSE(menu->mCancelLocked);
    Menus()->OpenMenu(menu);
    Frame(0.0f);
    // Ticks the menu directly instead of through Frame: a second off 15.99 leaves 14.99, shown as
    // 14. The label is read after a kMenuFrame input.
    menu->Tick(1.0f, 1);
    menu->HandleInput(kMenuFrame, nullptr);
    EXPECT_STREQ(menu->GetCountdownLabel()->mText.GetText(), "Back to the title in 14");

    menu->SelectItem(0);
    // Accept acts on the item selected just before. The frames after it give the menu time to
    // close, and the title counter must stay at zero.
    Menus()->SendToTop(kMenuAccept);
    Frame(0.0f);
    Frame(1.0f);
    EXPECT_EQ(Menus()->GetMenus().GetCount(), 0u);
    EXPECT_EQ(gTitleOpens, 0);
}

TEST_F(IdleComponentTest, TheFlowOpensTheGameEndMenuWhichOnlyReturnLeaves)
{
    for (const bool victory : {true, false})
    {
        SCOPED_TRACE(victory);
        // Goes through the hook that InstallGameMenuAccess set in the constructor, the same way
        // the game flow does.
        ASSERT_TRUE(GetGameMenuAccess().openGameEnd(victory));
        Frame(0.0f);
        auto* menu = dynamic_cast<GameEndMenu*>(Menus()->GetTopMenu());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->GetState().IsVictory(), victory);
        EXPECT_TRUE(menu->mCancelLocked);
        EXPECT_EQ(menu->GetResultLabel()->mAnchorY, 400.0f);
        // Takes the byte length along, so a zero byte in the label would not cut the searched text
        // short.
        const std::string result(menu->GetResultLabel()->mText.GetText(), menu->GetResultLabel()->mText.GetByteLength());
        EXPECT_NE(result.find(victory ? "You win" : "game over"), std::string::npos) << result;
        ASSERT_EQ(menu->GetItemCount(), 2);
        // It opens on its one choice, so Accept alone leaves.
        ASSERT_NE(menu->GetSelectedItem(), nullptr);
        EXPECT_EQ(menu->GetSelectedItem()->mId, kReturnItemId());
        EXPECT_EQ(menu->GetSelectedItem()->mAnchorY, 512.0f);

        Menus()->SendToTop(kMenuCancel);
        // A whole second passes before the check, so a menu that had begun to close would not go
        // unnoticed.
        Frame(1.0f);
        EXPECT_EQ(Menus()->GetTopMenu(), menu) << "Cancel does nothing here";
        Menus()->SendToTop(kMenuAccept);
        Frame(1.0f);
        Frame(1.0f);
        EXPECT_EQ(Count<GameEndMenu>(), 0);
        EXPECT_EQ(Count<StillMenu>(), 1);
        // Removes the StillMenu that Return opened, so the second round starts without menus and
        // finds its own end menu on top.
        Menus()->CloseAll(NMenuMgr::kBack);
        Frame(1.0f);
        Frame(1.0f);
    }
    // The counter is not reset between the rounds: one trip to the title after victory and one
    // after defeat.
    EXPECT_EQ(gTitleOpens, 2);
}
} // namespace
