// Both programs at the title in a window of 640 x 360 on a display with no
// window manager, stopped (SIGSTOP) right after drawing a frame, while
// another program gives their window another size of the same shape, larger
// or smaller, and then going on. The first frame they draw, after the
// renderer's reset at the new size, is the title drawn whole at that size: in
// the back buffer, and on the screen once it is presented. No frame is
// presented between the resize and that one.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OwnDisplayRun.h"
#include "tests/app/e2e/TitlePicture.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace e2e;

class FirstFrameAfterAReset : public OwnDisplayRun<ProgramOnDisplay>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDisplay("1920x1080x24", GetParam().mManager));
        WriteWindowConfig(mProduct, false, 640, 360, true);
    }
};

TEST_P(FirstFrameAfterAReset, IsTheTitleDrawnWholeAtTheWindowsNewSize)
{
    MenuRun run(GetParam().mPath, mHome.Path(),
                {"VELK_MENU_TEST_CAPTURE=" + Saved("capture"), "VELK_MENU_TEST_FRAME_LINES=1"}, Saved("stderr.txt"));
    {
        const std::string failure = run.ReachTitle();
        ASSERT_TRUE(failure.empty()) << failure;
    }
    const std::filesystem::path& log = run.GetLog();
    // The frame asked for with hold, drawn whole at width x height, and on
    // the screen once the program holds it there; the program stays held.
    const auto expectDrawnAndShown = [&](const std::string& frame, int width, int height, Picture& drawn) {
        ASSERT_TRUE(run.WaitForFrame(frame, drawn)) << ReadWhole(log);
        ASSERT_EQ(drawn.mWidth, width);
        ASSERT_EQ(drawn.mHeight, height);
        {
            SCOPED_TRACE("in the back buffer");
            ASSERT_NO_FATAL_FAILURE(ExpectTitleDrawnWhole(drawn, 0, width));
        }
        ASSERT_TRUE(run.WaitUntilHeld()) << ReadWhole(log);
        const OnScreen shown = WindowOf(run.GetPid());
        Picture screen;
        ASSERT_TRUE(shown.mFound && ReadScreen(shown.mX, shown.mY, width, height, screen));
        SCOPED_TRACE("on the screen");
        ExpectTitleDrawnWhole(screen, 0, width);
        ExpectScreenShowsDrawn(screen, drawn);
    };
    // Held in the frame after the one shown, drawn in a back buffer the
    // window's size was taken for at that presentation.
    Picture drawn;
    MenuRun::AskForFrame(Saved("capture"), Saved("640x360.bmp"), true);
    ASSERT_NO_FATAL_FAILURE(expectDrawnAndShown(Saved("640x360.bmp"), 640, 360, drawn));

    const auto find = [&](Display* display) {
        return FindWindowOf(display, DefaultRootWindow(display), "Quendle", run.GetPid());
    };
    // Larger, smaller, and larger than ever before.
    for (const auto& [width, height] : {std::pair{960, 540}, std::pair{480, 270}, std::pair{1152, 648}})
    {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE("the window sized " + size);
        ASSERT_TRUE(ActOnFoundWindow(find, [&](Display* display, Window window) {
            XResizeWindow(display, window, unsigned(width), unsigned(height));
        }));
        const OnScreen sized = WaitForWindowWhere(
            run.GetPid(), [&](const OnScreen& at) { return at.mWidth == width && at.mHeight == height; },
            kStepLimit);
        ASSERT_TRUE(sized.mFound && sized.mWidth == width && sized.mHeight == height) << "the window was not sized";
        const std::string frame = Saved(size + ".bmp");
        MenuRun::AskForFrame(Saved("capture"), frame, true);
        const size_t before = ReadWhole(log).size();
        run.Continue();
        ASSERT_NO_FATAL_FAILURE(expectDrawnAndShown(frame, width, height, drawn));
        // The first frame the program drew on going on, after the reset.
        const std::string since = ReadWhole(log).substr(before);
        const size_t reset = since.find("#### NBaseGame::OnPostResetRenderer");
        const size_t first = since.find("Menu test: frame");
        const size_t saved = since.find("Menu test: back buffer saved to " + frame);
        ASSERT_NE(reset, std::string::npos) << since;
        ASSERT_NE(first, std::string::npos) << since;
        EXPECT_LT(reset, first) << since;
        EXPECT_LT(first, saved) << since;
        EXPECT_EQ(since.find("Menu test: frame", first + 1), since.find("Menu test: frame", saved)) << since;
    }
    run.Continue();
    ASSERT_NO_FATAL_FAILURE(run.Close());
}

const ProgramOnDisplay kCases[] = {
    {"Marrowby_TOSK", MARROWBY_TOSK_MENU_TEST_PATH, WindowManagerKind::kNone},
    {"Marrowby", MARROWBY_MENU_TEST_PATH, WindowManagerKind::kNone},
};

INSTANTIATE_TEST_SUITE_P(Programs, FirstFrameAfterAReset, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
