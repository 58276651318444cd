// Keys tapped around full-screen switches and focus changes, in each program
// under Debian's openbox, from a window of 1000 x 620 on a screen of
// 1280 x 720, as briefly as a fast typist taps them:
// - Alt+Enter three times as fast as the keyboard goes, then Return a moment
//   later: the taps reach the program while it switches, in frames that the
//   window manager's answers make slow; each Alt+Enter switches and the
//   Return starts a new game from the title.
// - Alt+Enter, Down, Down and Return, 120 ms apart: the Downs come while
//   the switch is under way; the title selects Exit and Return asks whether
//   to leave, which Yes answers with the program's end.
// - A key tapped while another program's window has the focus goes to that
//   window, and the game does nothing; Escape tapped right after the game's
//   window gets the focus back, also after the window manager was killed
//   and another took its place, goes back from the options to the title.

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace
{
using namespace e2e;

// A window of another program's, mapped on the test's display, to take the
// focus from the game and hear the keys tapped while it has it. Openbox loses
// the requests to map a window that reach it as it sets itself up: the
// request is made again until it is mapped.
class OtherWindow
{
public:
    OtherWindow()
    {
        mDisplay = XOpenDisplay(nullptr);
        if (!mDisplay)
            return;
        const Window root = DefaultRootWindow(mDisplay);
        mWindow = XCreateSimpleWindow(mDisplay, root, 10, 10, 200, 100, 0, 0, 0);
        XSelectInput(mDisplay, mWindow, StructureNotifyMask | KeyPressMask);
        const auto end = std::chrono::steady_clock::now() + kStepLimit;
        XEvent event{};
        while (!mMapped && std::chrono::steady_clock::now() < end)
        {
            XMapWindow(mDisplay, mWindow);
            XFlush(mDisplay);
            mMapped = WaitForEvent(MapNotify, std::chrono::milliseconds(500), event);
        }
    }
    ~OtherWindow()
    {
        if (mDisplay)
            XCloseDisplay(mDisplay);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;

    bool IsMapped() const { return mMapped; }
    Window Get() const { return mWindow; }

    // Waits until the window hears a press of the key sym.
    bool HearsKey(KeySym sym)
    {
        const KeyCode code = XKeysymToKeycode(mDisplay, sym);
        XEvent event{};
        while (WaitForEvent(KeyPress, kStepLimit, event))
        {
            if (event.xkey.keycode == code)
                return true;
        }
        return false;
    }

private:
    bool WaitForEvent(int type, std::chrono::steady_clock::duration limit, XEvent& event)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!XCheckTypedWindowEvent(mDisplay, mWindow, type, &event))
        {
            if (std::chrono::steady_clock::now() >= end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

    Display* mDisplay = nullptr;
    Window mWindow = 0;
    bool mMapped = false;
};

class KeysAroundSwitches : public ::testing::TestWithParam<NamedProgram>
{
protected:
    void SetUp() override
    {
        mDisplay = std::make_unique<PrivateDisplay>("1280x720x24");
        if (!mDisplay->IsOpen())
            GTEST_SKIP() << "needs Xvfb";
        mOpenbox = std::make_unique<Openbox>();
        ASSERT_TRUE(mOpenbox->IsRunning()) << "openbox did not start (scripts/setup.sh installs it)";
    }

    // The program at its title menu, in a window.
    void ReachTitle()
    {
        WriteWindowConfig(mProduct, false, 1000, 620);
        mRun = std::make_unique<MenuRun>(GetParam().mPath, mHome.Path());
        const std::string failure = mRun->ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }

    std::unique_ptr<PrivateDisplay> mDisplay;
    std::unique_ptr<Openbox> mOpenbox;
    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
    std::unique_ptr<MenuRun> mRun;
};

TEST_P(KeysAroundSwitches, ReturnAfterABurstOfAltEntersStartsANewGame)
{
    // Seconds from the last Alt+Enter to the Return.
    for (const char* pause : {"0.05", "0.4"})
    {
        SCOPED_TRACE(std::string("Return ") + pause + " s after");
        ASSERT_NO_FATAL_FAILURE(ReachTitle());
        const std::filesystem::path& log = mRun->GetLog();
        ASSERT_TRUE(RunXdotool({"key", "--delay", "6", "alt+Return", "alt+Return", "alt+Return", "sleep", pause,
                                "key", "--delay", "6", "Return"}));
        EXPECT_TRUE(WaitForText(mRun->GetPid(), log, "Menu test: game started", kStepLimit))
            << "Return lost:\n" << ReadWhole(log);
        EXPECT_EQ(CountOf(log, kAltEnterLine), 3u) << ReadWhole(log);
        ASSERT_NO_FATAL_FAILURE(mRun->Close());
    }
}

TEST_P(KeysAroundSwitches, DownsDuringASwitchReachExit)
{
    ASSERT_NO_FATAL_FAILURE(ReachTitle());
    MenuRun& run = *mRun;
    const std::filesystem::path& log = run.GetLog();
    ASSERT_TRUE(RunXdotool({"key", "--delay", "120", "alt+Return", "Down", "Down", "Return"}));
    ASSERT_TRUE(WaitForInput(run.GetPid(), log, "ConfirmationMenu", 1)) << "Exit not reached:\n" << ReadWhole(log);
    EXPECT_EQ(CountTops(log, "OptionsMenu"), 0u) << ReadWhole(log);
    EXPECT_EQ(CountOf(log, kAltEnterLine), 1u) << ReadWhole(log);
    ASSERT_TRUE(run.Selects("Left", "ConfirmationMenu")) << ReadWhole(log);
    const int status = run.EndsWith("Return");
    ASSERT_NE(status, -1) << "Yes did not end the program:\n" << ReadWhole(log);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The options screen, open in the game's window, which has the focus;
// another program's window beside it.
class FocusComingBack : public KeysAroundSwitches
{
protected:
    void ReachOptions()
    {
        // Made first: the window manager gives a new window the focus.
        mOther = std::make_unique<OtherWindow>();
        ASSERT_TRUE(mOther->IsMapped());
        ASSERT_NO_FATAL_FAILURE(ReachTitle());
        mGame = WaitForWindowOf(mRun->GetPid(), "Quendle", kStepLimit);
        ASSERT_NE(mGame, 0u);
        ASSERT_TRUE(mRun->Acts("Down", SelectLine("TitleMenu", 1))) << ReadWhole(mRun->GetLog());
        ASSERT_TRUE(mRun->Opens("Return", "OptionsMenu")) << ReadWhole(mRun->GetLog());
    }

    // The other window takes the focus, and the game says it lost it.
    bool FocusOther()
    {
        const size_t before = CountOf(mRun->GetLog(), kLost);
        return Focus(mOther->Get()) && WaitForCount(mRun->GetPid(), mRun->GetLog(), kLost, before + 1, kStepLimit);
    }

    // The game's window takes the focus and Escape is tapped at once.
    bool FocusGameAndTapEscape()
    {
        return RunXdotool({"windowfocus", "--sync", std::to_string(mGame), "key", "--delay", "6", "Escape"});
    }

    static constexpr const char* kLost = "Menu test: focus lost";
    std::unique_ptr<OtherWindow> mOther;
    Window mGame = 0;
};

// The key went to the window that had the focus: the game never had it.
TEST_P(FocusComingBack, AKeyTappedWhileAnotherWindowHasTheFocusIsNotTheGames)
{
    ASSERT_NO_FATAL_FAILURE(ReachOptions());
    const std::filesystem::path& log = mRun->GetLog();
    ASSERT_TRUE(FocusOther()) << ReadWhole(log);
    ASSERT_TRUE(Tap("Escape"));
    ASSERT_TRUE(mOther->HearsKey(XK_Escape)) << "the other window did not have the focus";
    const std::string gained = "Menu test: focus gained";
    const size_t gains = CountOf(log, gained);
    ASSERT_TRUE(Focus(mGame));
    ASSERT_TRUE(WaitForCount(mRun->GetPid(), log, gained, gains + 1, kStepLimit)) << ReadWhole(log);
    ASSERT_TRUE(WaitForKeyboard(mRun->GetPid(), log)) << ReadWhole(log);
    EXPECT_EQ(CountTops(log, "TitleMenu"), 1u) << "a key the game never had acted:\n" << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(mRun->Close());
}

TEST_P(FocusComingBack, EscapeRightAfterTheWindowGetsTheFocusActs)
{
    ASSERT_NO_FATAL_FAILURE(ReachOptions());
    const std::filesystem::path& log = mRun->GetLog();
    ASSERT_TRUE(FocusOther()) << ReadWhole(log);
    ASSERT_TRUE(FocusGameAndTapEscape());
    EXPECT_TRUE(WaitForTop(mRun->GetPid(), log, "TitleMenu", 2)) << "Escape lost:\n" << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(mRun->Close());
}

// The window manager killed and another in its place.
TEST_P(FocusComingBack, EscapeAsTheWindowGetsTheFocusFromAnotherWindowManagerActs)
{
    ASSERT_NO_FATAL_FAILURE(ReachOptions());
    const std::filesystem::path& log = mRun->GetLog();
    mOpenbox->Crash();
    mOpenbox = std::make_unique<Openbox>();
    ASSERT_TRUE(mOpenbox->IsRunning());
    ASSERT_TRUE(FocusGameAndTapEscape());
    EXPECT_TRUE(WaitForTop(mRun->GetPid(), log, "TitleMenu", 2)) << "Escape lost:\n" << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(mRun->Close());
}

const NamedProgram kPrograms[] = {
    {"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH},
    {"Marrowby", MARROWBY_MENU_TEST_PATH},
};

const auto kProgramName = [](const ::testing::TestParamInfo<NamedProgram>& info) { return info.param.mName; };
INSTANTIATE_TEST_SUITE_P(Programs, KeysAroundSwitches, ::testing::ValuesIn(kPrograms), kProgramName);
INSTANTIATE_TEST_SUITE_P(Programs, FocusComingBack, ::testing::ValuesIn(kPrograms), kProgramName);
} // namespace
