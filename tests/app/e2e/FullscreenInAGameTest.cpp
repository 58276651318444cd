// Marrowby in a game, its window of 640 x 360 on a screen of 1280 x 720
// under openbox, switched to fullscreen with Alt+Enter. The game hides the
// cursor and holds it in its window, wherever the window is on its way.
//
// While openbox hangs (SIGSTOP) the switch is left unanswered: the window
// stays 640 x 360 for a while, and the game draws there. Once openbox goes on
// it gives the window the whole screen, and the device is reset to it: the
// game draws the whole picture again at the window's size and answers the
// keys, with no reset that fails.
//
// Every switch of a game holds the cursor where the display server takes
// it: no request of the program's is refused on the way there and back.

#include "tests/app/e2e/MenuRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace
{
using namespace e2e;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 720;

const char* const kRefused = "refused a request";
const char* const kFailedReset = "NRenderer::reset: Reset was unsuccessful";

class FullscreenInAGame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mDisplay = std::make_unique<PrivateDisplay>("1280x720x24");
        if (!mDisplay->IsOpen())
            GTEST_SKIP() << "needs Xvfb";
        mManager = std::make_unique<Openbox>();
        ASSERT_TRUE(mManager->IsRunning());
        WriteConfig(mProduct, "FixedEngineFPS: 30\r\n[Video]\r\nFullscreen: false\r\nWidthWindowed: 640\r\n"
                              "HeightWindowed: 360\r\nVSync: false\r\nDelayPresentation: true\r\n");
    }
    void TearDown() override
    {
        // A stopped window manager ends only once it goes on.
        if (mManager)
            mManager->Continue();
    }

    std::string Saved(const char* name) const { return (std::filesystem::path(mHome.Path()) / name).string(); }

    // From the title to a game: New Game is selected first.
    void StartGame(MenuRun& run)
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_TRUE(run.Acts("Return", TopLine("none"))) << ReadWhole(run.GetLog());
        ASSERT_TRUE(WaitForText(run.GetPid(), run.GetLog(), "Menu test: game started with", kStepLimit))
            << ReadWhole(run.GetLog());
    }

    // Waits until the display server has the game window at width x height.
    static bool WaitForWindowSize(pid_t pid, int width, int height)
    {
        const auto end = std::chrono::steady_clock::now() + kStepLimit;
        while (std::chrono::steady_clock::now() < end)
        {
            const OnScreen shown = WindowOf(pid);
            if (shown.mFound && shown.mWidth == width && shown.mHeight == height)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::unique_ptr<PrivateDisplay> mDisplay;
    std::unique_ptr<Openbox> mManager;
    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
};

bool IsFelt(const std::array<int, 3>& c)
{
    return c[1] > 60 && c[1] > c[0] + 30 && c[1] > c[2] + 10;
}

bool IsSky(const std::array<int, 3>& c)
{
    return c[2] > 150 && c[2] >= c[0] && c[2] >= c[1] - 10;
}

// The game's picture drawn whole over the window: the table's felt across
// its lower part, to the corners, and the sky along its top.
void ExpectGameDrawnWhole(const Picture& picture)
{
    ASSERT_EQ(picture.mWidth, kScreenWidth) << "drawn at the window's size";
    ASSERT_EQ(picture.mHeight, kScreenHeight);
    for (const auto& [x, y] : std::array<std::array<int, 2>, 3>{{{kScreenWidth / 2, kScreenHeight * 3 / 4},
                                                               {kScreenWidth / 20, kScreenHeight * 3 / 4},
                                                               {kScreenWidth * 19 / 20, kScreenHeight * 3 / 4}}})
    {
        const std::array<int, 3> c = picture.At(x, y);
        EXPECT_TRUE(IsFelt(c)) << "felt at " << x << "," << y << ": " << c[0] << " " << c[1] << " " << c[2];
    }
    for (const int x : {kScreenWidth / 20, kScreenWidth * 19 / 20})
    {
        const std::array<int, 3> c = picture.At(x, 4);
        EXPECT_TRUE(IsSky(c)) << "sky at " << x << ": " << c[0] << " " << c[1] << " " << c[2];
    }
}

// The pause menu's entries, white, about the picture's middle.
void ExpectPauseMenuShown(const Picture& picture)
{
    int white = 0;
    for (int y = picture.mHeight / 4; y < picture.mHeight * 3 / 4; ++y)
        for (int x = picture.mWidth / 3; x < picture.mWidth * 2 / 3; ++x)
        {
            const std::array<int, 3> c = picture.At(x, y);
            white += std::min({c[0], c[1], c[2]}) >= 200 ? 1 : 0;
        }
    EXPECT_GT(white, 200) << "the pause menu's texts";
}

TEST_F(FullscreenInAGame, AfterAWindowManagerThatHungTheGameDrawsWholeAndAnswersKeys)
{
    MenuRun run(MARROWBY_MENU_TEST_PATH, mHome.Path(), {"VELK_MENU_TEST_CAPTURE=" + Saved("capture")},
                Saved("stderr.txt"));
    ASSERT_NO_FATAL_FAILURE(StartGame(run));
    const pid_t pid = run.GetPid();
    const std::filesystem::path& log = run.GetLog();

    mManager->Stop();
    // The switch was left unanswered: the window stays as it is meanwhile.
    ASSERT_TRUE(run.Acts("alt+Return", kAltEnterLine)) << ReadWhole(log);
    mManager->Continue();
    ASSERT_TRUE(WaitForWindowSize(pid, kScreenWidth, kScreenHeight)) << "openbox gave no whole screen";
    ASSERT_TRUE(run.Refocus()) << ReadWhole(log);

    // The first frame drawn for the fullscreen window since the request.
    Picture picture;
    ASSERT_TRUE(run.CaptureFrame(Saved("capture"), Saved("game.bmp"), picture)) << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(ExpectGameDrawnWhole(picture));
    ASSERT_TRUE(run.Opens("Escape", "PauseMenu")) << "Escape went unanswered";
    ASSERT_TRUE(run.CaptureFrame(Saved("capture"), Saved("paused.bmp"), picture)) << ReadWhole(log);
    ASSERT_NO_FATAL_FAILURE(ExpectPauseMenuShown(picture));
    ASSERT_NO_FATAL_FAILURE(run.Close());

    EXPECT_EQ(CountOf(log, kFailedReset), 0u);
    EXPECT_EQ(CountOf(log, "### Resetting due to inability to render due to lost device"), 0u);
    EXPECT_EQ(ReadWhole(Saved("stderr.txt")).find(kRefused), std::string::npos) << ReadWhole(Saved("stderr.txt"));
    // Fullscreen was given in the end: a late answer is no refusal.
    EXPECT_EQ(ReadWhole(log).find("Fullscreen was not given"), std::string::npos) << ReadWhole(log);
}

TEST_F(FullscreenInAGame, SwitchingThereAndBackHoldsTheCursorWithoutARefusedRequest)
{
    MenuRun run(MARROWBY_MENU_TEST_PATH, mHome.Path(), {}, Saved("stderr.txt"));
    ASSERT_NO_FATAL_FAILURE(StartGame(run));
    for (int tap = 0; tap < 2; ++tap)
    {
        ASSERT_TRUE(run.Acts("alt+Return", kAltEnterLine)) << ReadWhole(run.GetLog());
        ASSERT_TRUE(WaitForWindowSize(run.GetPid(), tap == 0 ? kScreenWidth : 640, tap == 0 ? kScreenHeight : 360));
        ASSERT_TRUE(run.Refocus()) << ReadWhole(run.GetLog());
    }
    // And closed right after a switch.
    ASSERT_TRUE(run.Acts("alt+Return", kAltEnterLine)) << ReadWhole(run.GetLog());
    ASSERT_NO_FATAL_FAILURE(run.Close());
    EXPECT_EQ(ReadWhole(Saved("stderr.txt")), "");
}
} // namespace
