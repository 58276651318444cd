// Both programs at the title, in a window of 640 x 360 on a screen of
// 1280 x 1024 under openbox, which is stopped (SIGSTOP) before Alt+Enter: the
// program waits for openbox's answer, gives up and places its window over
// the screen itself, saying nothing: openbox is behind, not refusing. Once
// openbox goes on it handles every request it kept, in order, and the
// window ends over the whole screen, exactly, with
// the picture the game drew there in full, not shifted up by openbox's
// border and title bar. Alt+Enter back to the window and on to
// fullscreen again, which the program no longer asks openbox for, places the
// window there again.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OwnDisplayRun.h"
#include "tests/app/e2e/TitlePicture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace
{
using namespace e2e;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

class FullscreenAfterAStoppedManager : public OwnDisplayRun<NamedProgram>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDisplay("1280x1024x24", WindowManagerKind::kOpenbox));
        WriteWindowConfig(mProduct, false, 640, 360);
    }

    // After a change of mode: openbox has handled what the program asked,
    // the program drew a frame since and openbox handled what that asked.
    void Settle(MenuRun& run) const
    {
        ASSERT_TRUE(mManager->CaughtUp(kStepLimit));
        ASSERT_TRUE(run.Refocus()) << ReadWhole(run.GetLog());
        ASSERT_TRUE(mManager->CaughtUp(kStepLimit));
    }

    // The window over the whole screen and the game's next frame on it as
    // drawn: the logo where the back buffer has it.
    void ExpectPictureOverTheScreen(MenuRun& run, const std::string& frame) const
    {
        const OnScreen shown = WindowOf(run.GetPid());
        ASSERT_TRUE(shown.mFound);
        EXPECT_EQ(shown.mX, 0);
        EXPECT_EQ(shown.mY, 0);
        EXPECT_EQ(shown.mWidth, kScreenWidth);
        EXPECT_EQ(shown.mHeight, kScreenHeight);
        Picture drawn;
        ASSERT_TRUE(run.CaptureFrame(Saved("capture"), Saved(frame), drawn)) << ReadWhole(run.GetLog());
        Picture screen;
        ASSERT_TRUE(ReadScreen(0, 0, kScreenWidth, kScreenHeight, screen));
        ASSERT_EQ(drawn.mWidth, kScreenWidth) << "drawn at the screen's size";
        ASSERT_EQ(drawn.mHeight, kScreenHeight);
        ExpectScreenShowsDrawn(screen, drawn);
    }
};

TEST_P(FullscreenAfterAStoppedManager, CoversTheScreenOnceTheManagerGoesOnAndAfterAltEnterAgain)
{
    MenuRun run(GetParam().mPath, mHome.Path(), {"VELK_MENU_TEST_CAPTURE=" + Saved("capture")}, Saved("stderr.txt"));
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    const std::filesystem::path& log = run.GetLog();

    mManager->Stop();
    // Its frame over, the program gave up waiting and placed the window itself.
    ASSERT_TRUE(run.Acts("alt+Return", kAltEnterLine)) << ReadWhole(log);
    mManager->Continue();
    ASSERT_NO_FATAL_FAILURE(Settle(run));
    {
        SCOPED_TRACE("once openbox went on");
        ASSERT_NO_FATAL_FAILURE(ExpectPictureOverTheScreen(run, "first.bmp"));
    }

    for (int tap = 0; tap < 2; ++tap)
    {
        ASSERT_TRUE(run.Acts("alt+Return", kAltEnterLine)) << ReadWhole(log);
        ASSERT_NO_FATAL_FAILURE(Settle(run));
    }
    {
        SCOPED_TRACE("after Alt+Enter to the window and back");
        ASSERT_NO_FATAL_FAILURE(ExpectPictureOverTheScreen(run, "again.bmp"));
    }
    ASSERT_NO_FATAL_FAILURE(run.Close());
    // Fullscreen was given in the end: a late answer is no refusal.
    EXPECT_EQ(ReadWhole(log).find("Fullscreen was not given"), std::string::npos) << ReadWhole(log);
}

const NamedProgram kPrograms[] = {
    {"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH},
    {"Marrowby", MARROWBY_MENU_TEST_PATH},
};

INSTANTIATE_TEST_SUITE_P(BothPrograms, FullscreenAfterAStoppedManager, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
