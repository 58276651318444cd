// The SDL platform on a display of the test's own (the clipboard is one per
// display): what it sets on the clipboard it reads back, a clipboard whose
// holder never hands its text over reads as empty and the log says so, and
// a request the X server refuses is said while the program goes on (Xlib's
// own handler would end it, and this test with it). A request to end the
// program is never lost: one that the splash window's drawing meets, and a
// signal the program caught, are the next events.

#include "app/NWindow.h"
#include "app/tosk/NSDLPlatform.h"
#include "data/NStreamMgr.h"
#include "platform/Platform.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SilentClipboardOwner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

#include <SDL.h>

#include <csignal>
#include <memory>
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

bool ReadTestSplash(const char*, NSplashImage& out)
{
    out.width = 4;
    out.height = 2;
    out.bytesPerPixel = 3;
    out.stride = 12;
    out.pixels.assign(24, 128);
    return true;
}

TEST_F(NSDLPlatformOnDisplay, AQuitTheSplashsDrawingMeetsIsTheNextEvent)
{
    mHome.WriteFile("splash.bmp", "BM");
    NStreamMgr::GetInstance()->AddDirectorySource(mHome.Path().c_str());
    NSDLPlatform platform(&ReadTestSplash);
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    const std::unique_ptr<NWindow> splash(platform.ShowSplashScreen("splash.bmp"));
    NStreamMgr::DestroyInstance();
    ASSERT_NE(splash, nullptr);
    NAppEvent event;
    ASSERT_TRUE(platform.PollEvent(event));
    EXPECT_EQ(event.kind, NAppEvent::kQuit);
    while (platform.PollEvent(event))
        EXPECT_NE(event.kind, NAppEvent::kQuit);
}

TEST_F(NSDLPlatformOnDisplay, ACaughtSignalIsTheNextEventOnce)
{
    PlatformCatchQuitSignals();
    ASSERT_EQ(raise(SIGTERM), 0);
    NAppEvent event;
    ASSERT_TRUE(mPlatform.PollEvent(event));
    EXPECT_EQ(event.kind, NAppEvent::kQuit);
    while (mPlatform.PollEvent(event))
        EXPECT_NE(event.kind, NAppEvent::kQuit);
}
} // namespace
