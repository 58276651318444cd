/*
 * Drives the menu manager frame by frame and compares the messages its menus receive with the
 * expected order. Opening and closing only queue a request; an update carries it out, after the
 * top menu has faded out if it can fade. Each TracingMenu writes its messages and its own deletion
 * into the shared mTrace, so "A 14" reads as menu A receiving message 14. Frame runs one update,
 * and Settle lets the fades finish. The game's pause count and the backdrop are checked alongside
 * the trace.
 */
#include "tests/ui/MenuTestSupport.h"

#include <memory>

namespace
{
using Trace = std::vector<std::string>;

class MenuMgrTest : public MenuTest
{
public:
    // The caller does not delete the result: once passed to OpenMenu, the menu belongs to the
    // manager, which deletes it on closing or on refusal.
    TracingMenu* Make(const char* name) { return new TracingMenu(name, &mTrace); }

    // Opens a menu and lets it finish fading in.
    TracingMenu* OpenSettled(const char* name)
    {
        TracingMenu* menu = Make(name);
        Menus().OpenMenu(menu);
        Settle();
        return menu;
    }

protected:
    std::string LogText() const { return TempFolder::ReadFile(mFolder / "My Games/VELK Base Game/Logs/Log.txt"); }

    Trace mTrace;
};

TEST_F(MenuMgrTest, OpeningOnAnEmptyStackPushesAtOnceFadesInAndPauses)
{
    TracingMenu* a = Make("A");
    Menus().OpenMenu(a);
    EXPECT_EQ(Menus().CountBlockingMenus(), 1) << "a queued opening already blocks the game";
    Frame();
    EXPECT_EQ(mTrace, (Trace{"A 14"}));
    EXPECT_EQ(Menus().GetTopMenu(), a);
    EXPECT_EQ(Menus().GetFadeState(), NMenuMgr::kFadingIn);
    EXPECT_TRUE(Menus().IsBackdropShown());
    EXPECT_EQ(mGame->GetPauseCount(), 1);

    // 0.1 s into the 0.25 s fade, which began with the frame that pushed it.
    Frame(0.1f);
    EXPECT_NEAR(Menus().GetFade(), 0.4f, 1e-4f);
    // 0.4 x 255 is 102, but a fade a hair below 0.4 truncates to 101, hence the tolerance of 1.
    EXPECT_NEAR(Menus().GetFadeColor().a, 102, 1) << "alpha: the fade of 255, truncated";
    Settle();
    EXPECT_EQ(mTrace, (Trace{"A 14", "A 18"}));
    EXPECT_EQ(Menus().GetFadeState(), NMenuMgr::kNoFade);
    EXPECT_EQ(Menus().GetFadeColor(), NColor32(255, 255, 255, 255));
    EXPECT_EQ(mGame->GetPauseCount(), 1);
}

TEST_F(MenuMgrTest, OpeningOverAnotherWaitsForItsFadeOutAndClosingSlidesBack)
{
    OpenSettled("A");
    mTrace.clear();
    Menus().OpenMenu(Make("B"));
    Frame();
    EXPECT_EQ(Menus().GetFadeState(), NMenuMgr::kFadingOut);
    EXPECT_TRUE(mTrace.empty()) << "the request waits for the fade-out";
    Frame(0.1f);
    EXPECT_LT(Menus().GetSlideOffset(), 0.0f) << "forwards, the old menu leaves to one side";
    Settle();
    // A gets both of its messages before B is pushed with 14; B's 18 follows once it has faded in.
    EXPECT_EQ(mTrace, (Trace{"A 17", "A 19", "B 14", "B 18"}));

    mTrace.clear();
    Menus().CloseMenu();
    // The direction turns as soon as the close is queued, before any frame has run.
    EXPECT_EQ(Menus().GetDirection(), NMenuMgr::kBack);
    Frame();
    Frame(0.1f);
    EXPECT_GT(Menus().GetSlideOffset(), 0.0f) << "backwards, the other side";
    Settle();
    // A closed menu gets 15 and is deleted where a covered one gets 19, and the menu that comes
    // back into view gets 16 instead of 14.
    EXPECT_EQ(mTrace, (Trace{"B 17", "B 15", "B deleted", "A 16", "A 18"}));
    EXPECT_EQ(mGame->GetPauseCount(), 1);
}

TEST_F(MenuMgrTest, TwoOpensInOneFrameReachTheFirstAsFadeInAndOutAtOnce)
{
    OpenSettled("A");
    mTrace.clear();
    Menus().OpenMenu(Make("B"));
    Menus().OpenMenu(Make("C"));
    Settle();
    // A fades out once for both requests. C covers B in the same batch, yet B still receives all
    // four messages in the order a menu that was seen would get them.
    EXPECT_EQ(mTrace, (Trace{"A 17", "A 19", "B 14", "B 18", "B 17", "B 19", "C 14", "C 18"}));
    EXPECT_EQ(Menus().GetMenus().GetCount(), 3u);
}

TEST_F(MenuMgrTest, CloseAllClosesTopDownAndReleasesThePauseOnce)
{
    OpenSettled("A");
    OpenSettled("B");
    OpenSettled("C");
    // Three open menus hold a single pause: the count follows whether the stack is empty, not how
    // deep it is.
    ASSERT_EQ(mGame->GetPauseCount(), 1);
    mTrace.clear();
    Menus().CloseAll(NMenuMgr::kBack);
    Settle();
    // Only C, the menu on screen, gets 17; those beneath it go straight to 15 and deletion.
    EXPECT_EQ(mTrace, (Trace{"C 17", "C 15", "C deleted", "B 15", "B deleted", "A 15", "A deleted"}));
    EXPECT_EQ(Menus().GetTopMenu(), nullptr);
    EXPECT_FALSE(Menus().IsBackdropShown());
    EXPECT_EQ(mGame->GetPauseCount(), 0);
    EXPECT_EQ(Menus().CountBlockingMenus(), 0);
}

TEST_F(MenuMgrTest, RequestsFromInsideAnUpdateAreRefusedLoggedAndNotCarriedOver)
{
    // The callback captures nothing, so it reaches Make through a static pointer. That pointer is
    // assigned separately because a static initialiser runs only once, even if the test is
    // repeated.
    static MenuMgrTest* test = nullptr;
    test = this;
    TracingMenu* a = Make("A");
    a->mOnMessage = [](int32_t message) {
        // Reacting to this one message places the three calls inside the update that pushes A, and
        // makes them just once.
        if (message != kMenuOpened)
            return;
        Menus().OpenMenu(test->Make("X"));
        Menus().CloseMenu();
        Menus().CloseAll(NMenuMgr::kBack);
    };
    Menus().OpenMenu(a);
    Frame();
    EXPECT_EQ(mTrace, (Trace{"A 14", "X deleted"})) << "the refused menu is deleted, not leaked";
    EXPECT_EQ(Menus().GetRequests().GetCount(), 0u);
    Settle();
    EXPECT_EQ(Menus().GetTopMenu(), a);
    const std::string log = LogText();
    EXPECT_NE(log.find("Attempted to call NMenuMgr::OpenMenu during Update()."), std::string::npos);
    EXPECT_NE(log.find("Attempted to call NMenuMgr::CloseMenu() during Update()."), std::string::npos);
    EXPECT_NE(log.find("Attempted to call NMenuMgr::CloseAll() during Update()."), std::string::npos);
}

TEST_F(MenuMgrTest, AMenuWithFadesToSkipIsShownAtOnce)
{
    TracingMenu* a = Make("A");
    a->mFadesToSkip = 1;
    Menus().OpenMenu(a);
    Frame();
    EXPECT_EQ(Menus().GetFadeState(), NMenuMgr::kNoFade);
    EXPECT_EQ(Menus().GetFade(), 1.0f);
    // The count is used up by the fade it skipped, so later fades run as usual.
    EXPECT_EQ(a->mFadesToSkip, 0);
}

TEST_F(MenuMgrTest, AMenuThatCannotFadeOutLetsRequestsThroughAtOnce)
{
    TracingMenu* a = OpenSettled("A");
    a->mFadeOutTime = 0.0f;
    mTrace.clear();
    Menus().OpenMenu(Make("B"));
    Frame();
    // With nothing to wait for, A is covered and B pushed in the same frame. A gets 19 without the
    // 17 that goes with a real fade-out.
    EXPECT_EQ(mTrace, (Trace{"A 19", "B 14"}));
}

TEST_F(MenuMgrTest, ACloseOnAnEmptyStackSendsNothingAndTheCounterIgnoresIt)
{
    Menus().CloseMenu();
    Frame();
    EXPECT_EQ(mGame->GetPauseCount(), 0);
    OpenSettled("A");
    // If the empty close had taken the count to -1, this opening would bring it only to 0.
    EXPECT_EQ(mGame->GetPauseCount(), 1);
}

TEST_F(MenuMgrTest, DestroyAllMenusDeletesStackedAndQueuedMenusWithoutMessages)
{
    OpenSettled("A");
    // No frame follows, so B is still waiting in the queue when everything is destroyed.
    Menus().OpenMenu(Make("B"));
    mTrace.clear();
    Menus().DestroyAllMenus();
    EXPECT_EQ(mTrace, (Trace{"A deleted", "B deleted"}));
    EXPECT_EQ(Menus().CountBlockingMenus(), 0);
}

TEST_F(MenuMgrTest, TheManagerClosesItsMenusWhenDestroyed)
{
    OpenSettled("A");
    mTrace.clear();
    NMenuMgr::DestroyInstance();
    // Unlike DestroyAllMenus, destroying the manager closes its menus properly: A gets its 15 and
    // the pause is released, though without a fade-out.
    EXPECT_EQ(mTrace, (Trace{"A 15", "A deleted"}));
    EXPECT_EQ(mGame->GetPauseCount(), 0);
}

TEST_F(MenuMgrTest, BackdropOpacityFollowsTheFadeOfAMenuThatFadesIt)
{
    EXPECT_EQ(Menus().GetBackdropOpacity(), 0.0f);
    TracingMenu* a = Make("A");
    // With this set, the backdrop's opacity follows the menu's own fade: 0.1 s of 0.25 s gives
    // 0.4.
    a->mFadesBackdrop = true;
    Menus().OpenMenu(a);
    Frame();
    Frame(0.1f);
    EXPECT_NEAR(Menus().GetBackdropOpacity(), 0.4f, 1e-4f);
    Settle();
    EXPECT_EQ(Menus().GetBackdropOpacity(), 1.0f);
}

TEST_F(MenuMgrTest, OpenListenersRunAfterEveryOpenAndAppliedListenersAfterEveryBatch)
{
    static int opens = 0;
    static int batches = 0;
    // Statics keep their values if the test is repeated, so both counters are cleared here.
    opens = batches = 0;
    Menus().mOpenListeners.Add([](NMenuMgr&) { ++opens; });
    Menus().mAppliedListeners.Add([](NMenuMgr&) { ++batches; });
    Menus().OpenMenu(Make("A"));
    Menus().OpenMenu(Make("B"));
    Frame();
    // Both requests meet an empty stack and are applied in one frame: two opens, but a single
    // batch.
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(batches, 1);
}
} // namespace
