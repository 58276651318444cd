// Both programs in fullscreen at the title on a screen of 1280 x 1024 whose
// size another program then sets to 800 x 600, 640 x 480 and 1920 x 1080,
// as xrandr -s does. With no window manager the program places its window
// over the screen itself; under openbox openbox's fullscreen covers it. At
// each size the window comes to cover the new screen exactly, and the game
// draws its whole picture at that size there: the back buffer, read back,
// is the screen's size and shows the title screen whole, and the logo stands
// on the screen where the back buffer has it. The fullscreen is the player's
// own at the display's size all along: nothing is said of it, and "Config.ini"
// names no size for it.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OwnDisplayRun.h"
#include "tests/app/e2e/TitlePicture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
using namespace e2e;

class FullscreenOnAResizedScreen : public OwnDisplayRun<ProgramOnDisplay>
{
protected:
    void SetUp() override
    {
        // The largest size it is set to is the one it starts with.
        ASSERT_NO_FATAL_FAILURE(StartDisplay("1920x1080x24", GetParam().mManager));
        if (IsSkipped())
            return;
        ASSERT_TRUE(mDisplay->SetScreenSize(1280, 1024)) << "xrandr (scripts/setup.sh installs it)";
        WriteWindowConfig(mProduct, true, 640, 360);
    }
};

// Waits until the display server has pid's game window over the whole
// screen of width x height; what it has then.
OnScreen WaitForWindowOver(pid_t pid, int width, int height)
{
    return WaitForWindowWhere(
        pid,
        [&](const OnScreen& shown) {
            return shown.mX == 0 && shown.mY == 0 && shown.mWidth == width && shown.mHeight == height;
        },
        kStepLimit);
}

TEST_P(FullscreenOnAResizedScreen, FollowsEachNewSizeOfTheScreen)
{
    MenuRun run(GetParam().mPath, mHome.Path(), {"VELK_MENU_TEST_CAPTURE=" + Saved("capture")}, Saved("stderr.txt"));
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    const std::filesystem::path& log = run.GetLog();
    for (const auto& [width, height] : std::array<std::array<int, 2>, 3>{{{800, 600}, {640, 480}, {1920, 1080}}})
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE("the screen at " + size);
        ASSERT_TRUE(mDisplay->SetScreenSize(width, height));
        const OnScreen shown = WaitForWindowOver(run.GetPid(), width, height);
        ASSERT_TRUE(shown.mFound);
        EXPECT_EQ(shown.mX, 0);
        EXPECT_EQ(shown.mY, 0);
        EXPECT_EQ(shown.mWidth, width);
        EXPECT_EQ(shown.mHeight, height);
        ASSERT_TRUE(run.Refocus()) << ReadWhole(log);

        Picture drawn;
        ASSERT_TRUE(run.CaptureFrame(Saved("capture"), Saved(size + ".bmp"), drawn)) << ReadWhole(log);
        EXPECT_EQ(drawn.mWidth, width) << "drawn at the screen's size";
        EXPECT_EQ(drawn.mHeight, height);
        ASSERT_NO_FATAL_FAILURE(ExpectTitleDrawnWhole(drawn, 0, drawn.mWidth));
        Picture screen;
        ASSERT_TRUE(ReadScreen(0, 0, width, height, screen));
        ExpectScreenShowsDrawn(screen, drawn);
    }
    ASSERT_NO_FATAL_FAILURE(run.Close());

    const std::string said = ReadWhole(Saved("stderr.txt"));
    EXPECT_EQ(said.find("Fullscreen"), std::string::npos) << said;
    const std::string settings = ReadWhole(mProduct / "Config" / "Config.ini");
    EXPECT_EQ(settings.find("Fullscreen"), std::string::npos) << "fullscreen, the default, at the display's size:\n"
                                                              << settings;
}

const ProgramOnDisplay kCases[] = {
    {"Marrowby_TOSK_NoWindowManager", MARROWBY_TOSK_MENU_TEST_PATH, WindowManagerKind::kNone},
    {"Marrowby_NoWindowManager", MARROWBY_MENU_TEST_PATH, WindowManagerKind::kNone},
    {"Marrowby_TOSK_Openbox", MARROWBY_TOSK_MENU_TEST_PATH, WindowManagerKind::kOpenbox},
    {"Marrowby_Openbox", MARROWBY_MENU_TEST_PATH, WindowManagerKind::kOpenbox},
};

INSTANTIATE_TEST_SUITE_P(Displays, FullscreenOnAResizedScreen, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
