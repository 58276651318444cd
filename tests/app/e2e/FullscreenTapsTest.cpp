// Alt+Enter tapped five times, as fast as the keyboard goes and at a quick
// typist's pace, in each program, from a window of 1000 x 620 on a screen of
// 1280 x 720: under Debian's openbox, which answers each fullscreen request
// and its end, and under a window manager that answers none and keeps 40
// rows for a panel. The taps reach the program within a frame or two, some
// while it waits for the window manager to answer, and some as its
// fullscreen window comes under the pointer: each toggles, five lines say
// so, and the program ends in the other mode, fullscreen (the window given,
// under the manager that answers none), which "Config.ini" keeps.

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
using namespace e2e;

constexpr int kPanelRows = 40;

struct TapsCase
{
    const char* mName;
    const char* mMenuPath; // the test build that logs its menus and keys
    bool mOpenbox;         // else the manager that answers no fullscreen request
};

void PrintTo(const TapsCase& run, std::ostream* out)
{
    *out << run.mName;
}

class FullscreenTaps : public ::testing::TestWithParam<TapsCase>
{
protected:
    void SetUp() override
    {
        mDisplay = std::make_unique<PrivateDisplay>("1280x720x24");
        if (!mDisplay->IsOpen())
            GTEST_SKIP() << "needs Xvfb";
        if (GetParam().mOpenbox)
        {
            mOpenbox = std::make_unique<Openbox>();
            ASSERT_TRUE(mOpenbox->IsRunning()) << "openbox did not start (scripts/setup.sh installs it)";
        }
        else
        {
            mRefusing = std::make_unique<RefusingWindowManager>(kPanelRows);
            ASSERT_TRUE(mRefusing->IsRunning());
        }
    }

    std::unique_ptr<PrivateDisplay> mDisplay;
    std::unique_ptr<Openbox> mOpenbox;
    std::unique_ptr<RefusingWindowManager> mRefusing;
    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
};

TEST_P(FullscreenTaps, FiveQuickAltEntersEachToggleAndEndInTheOtherMode)
{
    // Milliseconds from one key to the next (xdotool's delay).
    for (const char* pace : {"6", "80"})
    {
        SCOPED_TRACE(std::string("keys ") + pace + " ms apart");
        WriteWindowConfig(mProduct, false, 1000, 620);
        MenuRun run(GetParam().mMenuPath, mHome.Path());
        {
            const std::string failure = run.ReachTitle();
            ASSERT_TRUE(failure.empty()) << failure;
        }
        const std::filesystem::path& log = run.GetLog();
        ASSERT_EQ(CountOf(log, kAltEnterLine), 0u);
        ASSERT_TRUE(RunXdotool({"key", "--delay", pace, "alt+Return", "alt+Return", "alt+Return", "alt+Return",
                                "alt+Return"}));
        ASSERT_TRUE(WaitForCount(run.GetPid(), log, kAltEnterLine, 5, kStepLimit)) << "taps lost:\n" << ReadWhole(log);
        // Shift, which nothing acts on, seen down and up twice: frames after
        // the last toggle, in which a toggle still owed would have come.
        for (int tap = 0; tap < 2; ++tap)
            ASSERT_TRUE(run.Acts("shift", "Menu test: pressed Left Shift")) << ReadWhole(log);
        EXPECT_EQ(CountOf(log, kAltEnterLine), 5u) << ReadWhole(log);

        ASSERT_TRUE(run.Refocus()) << ReadWhole(log);
        const OnScreen shown = WindowOf(run.GetPid());
        ASSERT_TRUE(shown.mFound);
        EXPECT_EQ(shown.mX, 0);
        EXPECT_EQ(shown.mY, 0);
        EXPECT_EQ(shown.mWidth, 1280);
        EXPECT_EQ(shown.mHeight, GetParam().mOpenbox ? 720 : 720 - kPanelRows);
        EXPECT_EQ(shown.mFullscreenState, GetParam().mOpenbox);
        ASSERT_NO_FATAL_FAILURE(run.Close());

        const std::string settings = ReadWhole(mProduct / "Config" / "Config.ini");
        EXPECT_NE(settings.find("WidthWindowed: 1000\r\nHeightWindowed: 620\r\n"), std::string::npos) << settings;
        EXPECT_EQ(settings.find("Fullscreen"), std::string::npos) << "fullscreen, the default, and no size:\n"
                                                                  << settings;
    }
}

const TapsCase kCases[] = {
    {"Marrowby_TOSK_Openbox", MARROWBY_TOSK_MENU_TEST_PATH, true},
    {"Marrowby_Openbox", MARROWBY_MENU_TEST_PATH, true},
    {"Marrowby_TOSK_UnansweringWindowManager", MARROWBY_TOSK_MENU_TEST_PATH, false},
    {"Marrowby_UnansweringWindowManager", MARROWBY_MENU_TEST_PATH, false},
};

INSTANTIATE_TEST_SUITE_P(Displays, FullscreenTaps, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TapsCase>& info) { return info.param.mName; });
} // namespace
