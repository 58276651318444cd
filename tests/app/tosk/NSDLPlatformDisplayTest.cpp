// The SDL platform on a display of the test's own (the clipboard is one per
// display): what it sets on the clipboard it reads back, a clipboard whose
// holder never hands its text over reads as empty and the log says so, and
// a request the X server refuses is said while the program goes on (Xlib's
// own handler would end it, and this test with it). Typed text carries the
// key whose press typed it.

#include "app/tosk/NSDLPlatform.h"
#include "tests/support/LoggingApp.h"
#include "tests/support/OwnDisplay.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SdlEvents.h"
#include "tests/support/SilentClipboardOwner.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// SDL queues a key's text right after its press: each text is the last
// pressed key's until that key is let go; text after (an input method's)
// has none. Return types a line end of its own.
TEST_F(NSDLPlatformOnDisplay, TypedTextCarriesTheKeyWhosePressTypedIt)
{
    NAppEvent drained;
    while (mPlatform.PollEvent(drained))
    {
    }
    const auto pushText = [](const char* text) {
        SDL_Event event = {};
        event.text.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    };
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_GRAVE);
    pushText("`");
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A);
    pushText("a");
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_GRAVE);
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE, 1); // held: the system's repeat
    pushText("a");
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_A);
    pushText("\xC3\xA9");
    PushKeyEvent(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
    PushKeyEvent(SDL_KEYUP, SDL_SCANCODE_RETURN);

    std::vector<std::pair<std::string, int32_t>> typed;
    NAppEvent event;
    while (mPlatform.PollEvent(event))
    {
        if (event.kind == NAppEvent::kTextInput)
            typed.emplace_back(event.text, event.key);
    }
    const std::vector<std::pair<std::string, int32_t>> expected = {{"`", SDL_SCANCODE_GRAVE},
                                                                  {"a", SDL_SCANCODE_A},
                                                                  {"a", SDL_SCANCODE_A},
                                                                  {"\xC3\xA9", 0},
                                                                  {"\r", SDL_SCANCODE_RETURN}};
    EXPECT_EQ(typed, expected);
}
} // namespace
