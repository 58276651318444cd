// The SDL window system's clipboard, on a display of the test's own (the
// clipboard is one per display): what it sets it reads back, and a clipboard
// whose holder never hands its text over reads as empty, and the log says so.

#include "app/tosk/NSDLPlatform.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SilentClipboardOwner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(NSDLPlatformClipboard, AHolderThatDoesNotAnswerReadsAsEmptyAndTheLogSaysSo)
{
    TempFolder home;
    home.BecomeDataHome();
    ScopedLoggingApp app;
    // No session bus: SDL's start must not launch one for the test.
    const ScopedEnv noSessionBus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    NSDLPlatform platform;
    ASSERT_TRUE(platform.Init()) << platform.GetLastErrorText().GetText();
    platform.SetClipboardText(NString("abc"));
    EXPECT_STREQ(platform.GetClipboardText().GetText(), "abc");
    EXPECT_EQ(ScopedLoggingApp::LogText(home).find("The clipboard could not be read"), std::string::npos);
    {
        const SilentClipboardOwner other;
        ASSERT_TRUE(other.Owns());
        EXPECT_TRUE(platform.GetClipboardText().IsEmpty());
    }
    EXPECT_NE(ScopedLoggingApp::LogText(home).find(
                  "The clipboard could not be read (Selection timeout); it reads as empty."),
              std::string::npos)
        << ScopedLoggingApp::LogText(home);
    platform.Shutdown();
}
} // namespace
