#pragma once
// The SDL2 window system of the Marrowby_TOSK program: start and quit, the
// displays and their modes, windows, the event queue, the cursor and the
// clipboard. Init also installs SDL's thread creator and message box into the
// platform layer's seams, before any engine thread exists.
//
// Typed text comes from SDL's text-input events, each with the key whose press
// typed it; a press of Return or keypad Enter (without Ctrl or Alt) types a
// line end ("\r") between them, where it was pressed, as the Windows keyboard
// types one. A request to end the program is never lost: the signals the
// program catches (PlatformCatchQuitSignals) and a quit or close that came
// while the splash window was drawn are the next events taken. A clipboard
// whose holder does not hand its text over in time reads as empty, and the
// log says so.

#include "app/NAppPlatform.h"
#include "app/NSplashImage.h"
#include "platform/PlatformKeyDownFilter.h"
#include "platform/sdl/PlatformSdlEvents.h"
#include "platform/sdl/PlatformSdlKeyTimes.h"
#include "platform/sdl/PlatformSdlVideo.h"

#include <string>

union SDL_Event;

class NSDLPlatform : public NAppPlatform
{
public:
    // reader reads the splash picture (null: no splash window).
    explicit NSDLPlatform(NSplashImageReader reader = nullptr) : mSplashReader(reader) {}

    bool Init() override;
    void Shutdown() override;
    NString GetLastErrorText() const override;
    NString GetVideoDriverName() const override;
    bool GetDesktopSize(int& width, int& height) override;
    bool GetDisplayBounds(int display, NRect& out) override;
    void GetDisplayModes(NArray<NDisplayMode>& out) override;
    NWindow* CreateGameWindow(const char* title, int width, int height, int leastWidth, int leastHeight) override;
    bool PollEvent(NAppEvent& out) override;
    void SetRelativeMouseMode(bool relative) override;
    void ShowCursor(bool shown) override;
    void GetMouseState(int& x, int& y) override;
    bool IsPointerButtonDown() override;
    NString GetClipboardText() override;
    void SetClipboardText(const NString& text) override;
    // A borderless window of the picture, centred, drawn before it shows.
    NWindow* ShowSplashScreen(const char* fileName) override;

private:
    // Whether an SDL key event types a line end.
    bool TypesLineEnd(const SDL_Event& event);

    bool mStarted = false;
    bool mGLLoaded = false;   // SDL_GL_LoadLibrary by Init
    int32_t mTypingKey = 0;   // the key down last, whose text may follow
    NKeyDownFilter mKeyDowns; // tells Return's presses from its repeats
    NSdlKeyTimes mKeyTimes;   // for mKeyDowns
    NSdlEventDrain mEvents;
    NSdlAltF4Close mAltF4; // names a close request that Alt+F4 made
    NSplashImageReader mSplashReader = nullptr;
    std::string mError; // the start's failure, naming the part that failed
    // A quit or close the splash window's drawing took from the queue.
    NAppEvent::Kind mPendingQuit = NAppEvent::kNone;
};
