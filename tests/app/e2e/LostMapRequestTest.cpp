// A window manager that has only just started can lose a request to map a
// window: openbox loses those that reach it in the moments it sets itself
// up, so a game started with the desktop meets one. The programs' windows
// are shown all the same, the splash and the game window: under a window
// manager that loses each window's first request, each program comes to its
// first steady frames in a window on the screen and ends in order when that
// window is closed.

#include "tests/app/e2e/OrderlyEnd.h"
#include "tests/support/WindowManagers.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace e2e;

class LostMapRequest : public ::testing::TestWithParam<ProgramFiles>
{
};

bool IsOnTheScreen(Window window)
{
    Display* display = OpenTestDisplay();
    if (!display)
        return false;
    XWindowAttributes attributes{};
    const bool shown = XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    XCloseDisplay(display);
    return shown;
}

TEST_P(LostMapRequest, TheWindowsAreShownAllTheSame)
{
    const PrivateDisplay display;
    if (!display.IsOpen())
        GTEST_SKIP() << "needs Xvfb";
    const RefusingWindowManager manager(0, true);
    ASSERT_TRUE(manager.IsRunning());
    const SeededHome home;
    pid_t pid = 0;
    std::string failure;
    const Window window = StartUntilRunning(GetParam(), home, pid, failure);
    ASSERT_NE(window, 0u) << failure;
    EXPECT_TRUE(IsOnTheScreen(window));
    ExpectAClosedWindowEndsInOrder(pid, home, GetParam().mBindingsFile);
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, LostMapRequest, ::testing::ValuesIn(kProgramFiles),
                         [](const ::testing::TestParamInfo<ProgramFiles>& info) { return info.param.mName; });
} // namespace
