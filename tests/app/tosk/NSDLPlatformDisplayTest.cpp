// The SDL platform on a display of the test's own (the clipboard is one per
// display): what it sets on the clipboard it reads back, a clipboard whose
// holder never hands its text over reads as empty and the log says so, and
// a request the X server refuses is said while the program goes on (Xlib's
// own handler would end it, and this test with it).

#include "app/tosk/NSDLPlatform.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SilentClipboardOwner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

#include <optional>
#include <string>

namespace
{
class NSDLPlatformOnDisplay : public testing::Test
{
protected:
    void SetUp() override
    {
        mHome.BecomeDataHome();
        mApp.emplace();
        ASSERT_TRUE(mPlatform.Init()) << mPlatform.GetLastErrorText().GetText();
    }
    void TearDown() override { mPlatform.Shutdown(); }

    TempFolder mHome;
    std::optional<ScopedLoggingApp> mApp;
    // No session bus: SDL's start must not launch one for the test.
    const ScopedEnv mNoSessionBus{"DBUS_SESSION_BUS_ADDRESS", "disabled:"};
    NSDLPlatform mPlatform;
};

TEST_F(NSDLPlatformOnDisplay, AClipboardHolderThatDoesNotAnswerReadsAsEmptyAndTheLogSaysSo)
{
    mPlatform.SetClipboardText(NString("abc"));
    EXPECT_STREQ(mPlatform.GetClipboardText().GetText(), "abc");
    EXPECT_EQ(ScopedLoggingApp::LogText(mHome).find("The clipboard could not be read"), std::string::npos);
    {
        const SilentClipboardOwner other;
        ASSERT_TRUE(other.Owns());
        EXPECT_TRUE(mPlatform.GetClipboardText().IsEmpty());
    }
    EXPECT_NE(ScopedLoggingApp::LogText(mHome).find(
                  "The clipboard could not be read (Selection timeout); it reads as empty."),
              std::string::npos)
        << ScopedLoggingApp::LogText(mHome);
}

TEST_F(NSDLPlatformOnDisplay, ARequestTheServerRefusesIsSaidAndTheProgramGoesOn)
{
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
}
} // namespace
