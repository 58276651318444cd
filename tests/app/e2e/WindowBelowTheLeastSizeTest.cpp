// Both programs in a window of 640 x 360 whose size another program then sets
// below the least the settings keep (320 x 240): to 1 x 1 on a bare display,
// where nothing holds the window, and to 200 x 150 under openbox, which holds
// it at the least size the game window gives the window manager
// (WM_NORMAL_HINTS). The game draws at the size the window has; closed, the
// program ends in order, and "Config.ini" holds no size below the least: on
// the bare display the player's 640 x 360, with one line saying that the
// window of 1 x 1 is this run's only; under openbox the window's 320 x 240,
// a size the player can give it, and nothing said.

#include "tests/app/e2e/MenuRun.h"
#include "tests/app/e2e/OwnDisplayRun.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace
{
using namespace e2e;

struct LeastSizeCase : ProgramOnDisplay
{
    std::pair<int, int> mAsked;  // by the other program
    std::pair<int, int> mWindow; // what the window has then
    std::pair<int, int> mKept;   // in "Config.ini" after the run
};

std::string SizeText(std::pair<int, int> size)
{
    return std::to_string(size.first) + "x" + std::to_string(size.second);
}

// The least size the window manager is given for pid's game window
// (WM_NORMAL_HINTS), "none" without one.
std::string LeastSizeHint(pid_t pid)
{
    Display* display = OpenTestDisplay();
    if (!display)
        return "no display";
    const Window window = FindWindowOf(display, DefaultRootWindow(display), "Quendle", pid);
    XSizeHints* hints = XAllocSizeHints();
    long given = 0;
    std::string least = "none";
    if (window != 0 && hints && XGetWMNormalHints(display, window, hints, &given) && (hints->flags & PMinSize))
        least = std::to_string(hints->min_width) + "x" + std::to_string(hints->min_height);
    if (hints)
        XFree(hints);
    XCloseDisplay(display);
    return least;
}

// Waits until the display server has pid's game window at a size other than
// from; the size it has then.
std::pair<int, int> WaitForOtherSize(pid_t pid, std::pair<int, int> from)
{
    const OnScreen shown = WaitForWindowWhere(
        pid, [&](const OnScreen& at) { return std::make_pair(at.mWidth, at.mHeight) != from; }, kStepLimit);
    return {shown.mWidth, shown.mHeight};
}

class WindowBelowTheLeastSize : public OwnDisplayRun<LeastSizeCase>
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDisplay("1024x768x24", GetParam().mManager));
        WriteWindowConfig(mProduct, false, 640, 360);
    }
};

TEST_P(WindowBelowTheLeastSize, IsNeverKeptAsThePlayersSize)
{
    const LeastSizeCase& c = GetParam();
    MenuRun run(c.mPath, mHome.Path(), {"VELK_MENU_TEST_CAPTURE=" + Saved("capture")}, Saved("stderr.txt"));
    const std::filesystem::path& log = run.GetLog();
    std::string failure;
    ASSERT_NE(WaitUntilRunning(run.GetPid(), log, "Quendle", failure), 0u) << failure;
    const auto find = [&](Display* display) {
        return FindWindowOf(display, DefaultRootWindow(display), "Quendle", run.GetPid());
    };
    // The window as the settings ask, drawn at that size.
    Picture drawn;
    ASSERT_TRUE(run.CaptureFrame(Saved("capture"), Saved("asked.bmp"), drawn)) << ReadWhole(log);
    ASSERT_EQ(std::make_pair(drawn.mWidth, drawn.mHeight), std::make_pair(640, 360));
    EXPECT_EQ(LeastSizeHint(run.GetPid()), "320x240");

    // The program resets its renderer for each size it takes. The back
    // buffer is read only once it has taken the window's: read at the size
    // before, past the drawable's end, it breaks the software renderer.
    const std::string reset = "#### NBaseGame::OnPostResetRenderer";
    const size_t resets = CountOf(log, reset);
    ASSERT_TRUE(ActOnFoundWindow(find, [&](Display* display, Window window) {
        XResizeWindow(display, window, unsigned(c.mAsked.first), unsigned(c.mAsked.second));
    }));
    const std::pair<int, int> shown = WaitForOtherSize(run.GetPid(), {640, 360});
    EXPECT_EQ(shown, c.mWindow);
    ASSERT_TRUE(WaitForCount(run.GetPid(), log, reset, resets + 1, kStepLimit)) << ReadWhole(log);
    // The game draws at the size the window has.
    for (int frame = 0; frame < 100 && std::make_pair(drawn.mWidth, drawn.mHeight) != shown; ++frame)
        ASSERT_TRUE(run.CaptureFrame(Saved("capture"), Saved("frame" + std::to_string(frame) + ".bmp"), drawn))
            << ReadWhole(log) << ReadWhole(Saved("stderr.txt"));
    EXPECT_EQ(std::make_pair(drawn.mWidth, drawn.mHeight), shown);
    EXPECT_EQ(LeastSizeHint(run.GetPid()), "320x240");
    ASSERT_NO_FATAL_FAILURE(run.Close());

    const std::string settings = ReadWhole(mProduct / "Config" / "Config.ini");
    EXPECT_NE(settings.find("WidthWindowed: " + std::to_string(c.mKept.first) + "\r\nHeightWindowed: " +
                            std::to_string(c.mKept.second) + "\r\n"),
              std::string::npos)
        << settings;
    const std::string said = ReadWhole(Saved("stderr.txt"));
    const std::string line = "The window system gave the window " + SizeText(shown) + " instead of 640x360: " +
                             SizeText(shown) + " is used for this run, and Config.ini keeps 640x360.\n";
    EXPECT_EQ(CountOf(Saved("stderr.txt"), line), c.mKept == std::make_pair(640, 360) ? 1u : 0u) << said;
    EXPECT_EQ(CountOf(log, line.substr(0, line.size() - 1) + "\r\n"), c.mKept == std::make_pair(640, 360) ? 1u : 0u)
        << ReadWhole(log);
}

const LeastSizeCase kCases[] = {
    {{"Marrowby_TOSK_NoWindowManager", MARROWBY_TOSK_MENU_TEST_PATH, WindowManagerKind::kNone},
     {1, 1},
     {1, 1},
     {640, 360}},
    {{"Marrowby_NoWindowManager", MARROWBY_MENU_TEST_PATH, WindowManagerKind::kNone}, {1, 1}, {1, 1}, {640, 360}},
    {{"Marrowby_TOSK_Openbox", MARROWBY_TOSK_MENU_TEST_PATH, WindowManagerKind::kOpenbox},
     {200, 150},
     {320, 240},
     {320, 240}},
    {{"Marrowby_Openbox", MARROWBY_MENU_TEST_PATH, WindowManagerKind::kOpenbox}, {200, 150}, {320, 240}, {320, 240}},
};

INSTANTIATE_TEST_SUITE_P(Displays, WindowBelowTheLeastSize, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.mName); });
} // namespace
