// A request the X display server refuses, such as a pointer barrier SDL asks
// for, is said on stderr and the program goes on; Xlib's own handler would
// end it (and this test with it).

#include "app/tosk/NSDLPlatform.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

namespace
{
TEST(NSDLPlatformDisplayError, ARefusedRequestIsSaidAndTheProgramGoesOn)
{
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    TempFolder home;
    home.BecomeDataHome();
    ScopedLoggingApp app;
    const ScopedEnv noSessionBus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    NSDLPlatform platform;
    ASSERT_TRUE(platform.Init()) << platform.GetLastErrorText().GetText();
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    testing::internal::CaptureStderr();
    // No window has this id: the server answers BadWindow.
    XMapWindow(display, static_cast<Window>(1));
    XSync(display, False);
    const std::string said = testing::internal::GetCapturedStderr();
    XCloseDisplay(display);
    EXPECT_NE(said.find("The display server refused a request (8.0): BadWindow"), std::string::npos) << said;
    EXPECT_NE(said.find("The game goes on without it."), std::string::npos) << said;
    platform.Shutdown();
}
} // namespace
