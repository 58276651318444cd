// Both programs at the title on a screen of 1920 x 1080 whose size another
// program then changes, as xrandr -s does, and changes back, with openbox and
// with no window manager. The player's sizes are the player's: the program
// draws at what fits each screen for the run, and "Config.ini" keeps every
// size as the player set it.
// - Fullscreen at the player's 1280 x 720: the screen set to 1280 x 720 and
//   back. At each size the window covers the screen and the game's picture
//   fills it whole.
// - A window of 1024 x 768: the screen set to 800 x 600, which it does not
//   fit, and back. On the small screen the window fits on it for the run (and
//   one line says so); on the large one the player's window is back.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OwnDisplayRun.h"
#include "tests/app/e2e/TitlePicture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace
{
using namespace e2e;

constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

class PlayersSizesOnAResizedScreen : public OwnDisplayRun<ProgramOnDisplay>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartDisplay("1920x1080x24", GetParam().mManager)); }

    // The settings: the mode, the player's window and fullscreen sizes.
    void WriteSizes(bool fullscreen, int windowWidth, int windowHeight, int fullWidth, int fullHeight) const
    {
        WriteConfig(mProduct, std::string("FixedEngineFPS: 30\r\n[Video]\r\nFullscreen: ") +
                                  (fullscreen ? "true" : "false") + "\r\nWidthWindowed: " + std::to_string(windowWidth) +
                                  "\r\nHeightWindowed: " + std::to_string(windowHeight) +
                                  "\r\nWidthFullscreen: " + std::to_string(fullWidth) +
                                  "\r\nHeightFullscreen: " + std::to_string(fullHeight) + "\r\nVSync: false\r\n");
    }

    // The screen set to width x height; then waits until the game window
    // stands as placed answers, and returns where it stands.
    OnScreen SetScreen(MenuRun& run, int width, int height, const std::function<bool(const OnScreen&)>& placed) const
    {
        EXPECT_TRUE(mDisplay->SetScreenSize(width, height)) << "xrandr (scripts/setup.sh installs it)";
        return WaitForWindowWhere(run.GetPid(), placed, kStepLimit);
    }

    // The game's next frame, drawn at width x height with the title whole.
    void ExpectDrawnAt(MenuRun& run, const std::string& name, int width, int height, Picture& drawn) const
    {
        ASSERT_TRUE(run.Refocus()) << ReadWhole(run.GetLog());
        ASSERT_TRUE(run.CaptureFrame(Saved("capture"), Saved(name), drawn)) << ReadWhole(run.GetLog());
        ASSERT_EQ(drawn.mWidth, width);
        ASSERT_EQ(drawn.mHeight, height);
        ASSERT_NO_FATAL_FAILURE(ExpectTitleDrawnWhole(drawn, 0, drawn.mWidth));
    }

    std::string Settings() const { return ReadWhole(mProduct / "Config" / "Config.ini"); }
};

bool Covers(const OnScreen& shown, int width, int height)
{
    return shown.mX == 0 && shown.mY == 0 && shown.mWidth == width && shown.mHeight == height;
}

TEST_P(PlayersSizesOnAResizedScreen, FullscreenKeepsThePlayersSizeWhenTheScreenTakesItAndGivesItBack)
{
    WriteSizes(true, 640, 360, 1280, 720);
    MenuRun run(GetParam().mPath, mHome.Path(), {"VELK_MENU_TEST_CAPTURE=" + Saved("capture")}, Saved("stderr.txt"));
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{kScreenWidth, kScreenHeight}})
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE("the screen at " + size);
        const OnScreen shown =
            SetScreen(run, width, height, [width, height](const OnScreen& at) { return Covers(at, width, height); });
        ASSERT_TRUE(shown.mFound);
        EXPECT_TRUE(Covers(shown, width, height))
            << shown.mX << ", " << shown.mY << ", " << shown.mWidth << "x" << shown.mHeight;
        Picture drawn;
        ASSERT_NO_FATAL_FAILURE(ExpectDrawnAt(run, size + ".bmp", width, height, drawn));
        Picture screen;
        ASSERT_TRUE(ReadScreen(0, 0, width, height, screen));
        ExpectScreenShowsDrawn(screen, drawn);
    }
    ASSERT_NO_FATAL_FAILURE(run.Close());

    const std::string settings = Settings();
    for (const char* line : {"WidthFullscreen: 1280", "HeightFullscreen: 720", "WidthWindowed: 640", "HeightWindowed: 360"})
        EXPECT_NE(settings.find(line), std::string::npos) << line << " in\n" << settings;
    EXPECT_EQ(settings.find("Fullscreen: false"), std::string::npos) << "fullscreen, the default:\n" << settings;
    const std::string said = ReadWhole(Saved("stderr.txt"));
    EXPECT_EQ(said.find("Config.ini"), std::string::npos) << said;
}

TEST_P(PlayersSizesOnAResizedScreen, AWindowTheScreenCannotShowFitsItForTheRunAndComesBackAtThePlayersSize)
{
    WriteSizes(false, 1024, 768, 1280, 720);
    MenuRun run(GetParam().mPath, mHome.Path(), {"VELK_MENU_TEST_CAPTURE=" + Saved("capture")}, Saved("stderr.txt"));
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    const std::filesystem::path& log = run.GetLog();
    {
        SCOPED_TRACE("the screen at 800x600");
        const OnScreen shown = SetScreen(run, 800, 600, [](const OnScreen& at) {
            return at.mX >= 0 && at.mY >= 0 && at.mX + at.mWidth <= 800 && at.mY + at.mHeight <= 600;
        });
        ASSERT_TRUE(shown.mFound);
        EXPECT_LE(shown.mX + shown.mWidth, 800) << shown.mX << ", " << shown.mWidth;
        EXPECT_LE(shown.mY + shown.mHeight, 600) << shown.mY << ", " << shown.mHeight;
        ASSERT_TRUE(WaitForText(run.GetPid(), log, "The window size 1024x768 does not fit this display (800x600)",
                                kStepLimit))
            << ReadWhole(log);
        Picture drawn;
        ASSERT_NO_FATAL_FAILURE(ExpectDrawnAt(run, "800x600.bmp", shown.mWidth, shown.mHeight, drawn));
    }
    {
        SCOPED_TRACE("the screen at 1920x1080 again");
        // The window may pass its size on its way to the place it keeps.
        const auto placed = [](const OnScreen& at) {
            return at.mWidth == 1024 && at.mHeight == 768 && at.mX >= 0 && at.mY >= 0 &&
                   at.mX + at.mWidth <= kScreenWidth && at.mY + at.mHeight <= kScreenHeight;
        };
        OnScreen shown = SetScreen(run, kScreenWidth, kScreenHeight, placed);
        ASSERT_TRUE(shown.mFound);
        EXPECT_TRUE(placed(shown)) << shown.mX << ", " << shown.mY << ", " << shown.mWidth << "x" << shown.mHeight;
        Picture drawn;
        ASSERT_NO_FATAL_FAILURE(ExpectDrawnAt(run, "1920x1080.bmp", 1024, 768, drawn));
        shown = WindowOf(run.GetPid());
        Picture screen;
        ASSERT_TRUE(ReadScreen(shown.mX, shown.mY, shown.mWidth, shown.mHeight, screen));
        ExpectScreenShowsDrawn(screen, drawn);
    }
    ASSERT_NO_FATAL_FAILURE(run.Close());

    const std::string settings = Settings();
    for (const char* line : {"Fullscreen: false", "WidthWindowed: 1024", "HeightWindowed: 768", "WidthFullscreen: 1280",
                             "HeightFullscreen: 720"})
        EXPECT_NE(settings.find(line), std::string::npos) << line << " in\n" << settings;
}

const ProgramOnDisplay kCases[] = {
    {"Marrowby_TOSK_NoWindowManager", MARROWBY_TOSK_MENU_TEST_PATH, WindowManagerKind::kNone},
    {"Marrowby_NoWindowManager", MARROWBY_MENU_TEST_PATH, WindowManagerKind::kNone},
    {"Marrowby_TOSK_Openbox", MARROWBY_TOSK_MENU_TEST_PATH, WindowManagerKind::kOpenbox},
    {"Marrowby_Openbox", MARROWBY_MENU_TEST_PATH, WindowManagerKind::kOpenbox},
};

INSTANTIATE_TEST_SUITE_P(Displays, PlayersSizesOnAResizedScreen, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
