// A close request is Alt+F4 that a window manager took as its close only
// when Alt went down in the window, the manager then took the keyboard (a
// focus change in grab mode) and nothing else came between it and the close.

// gtest goes first: X11's macros (None, Bool) would change its names.
#include <gtest/gtest.h>

#include "platform/sdl/PlatformSdlVideo.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace
{
// One step of what the program reads, as SDL's X11 driver hands it out.
enum class Step
{
    kAltDown,
    kAltUp,
    kReturnDown,
    kTaken,       // the window manager takes the keyboard
    kTakenNormal, // the focus moves away for good
    kClick,
    kFocusGained,
};

struct Sequence
{
    const char* name;
    std::vector<Step> steps;
    bool altF4;
};

class Reader
{
public:
    void Read(Step step)
    {
        SDL_Event event = {};
        switch (step)
        {
        case Step::kAltDown:
        case Step::kAltUp:
        case Step::kReturnDown:
            event.key.type = step == Step::kAltUp ? SDL_KEYUP : SDL_KEYDOWN;
            event.key.keysym.scancode = step == Step::kReturnDown ? SDL_SCANCODE_RETURN : SDL_SCANCODE_LALT;
            break;
        case Step::kTaken:
        case Step::kTakenNormal:
            SDL_VERSION(&mRaw.version);
            mRaw.subsystem = SDL_SYSWM_X11;
            mRaw.msg.x11.event.xfocus.type = FocusOut;
            mRaw.msg.x11.event.xfocus.mode = step == Step::kTaken ? NotifyGrab : NotifyNormal;
            event.syswm.type = SDL_SYSWMEVENT;
            event.syswm.msg = &mRaw;
            break;
        case Step::kClick:
            event.button.type = SDL_MOUSEBUTTONDOWN;
            event.button.button = SDL_BUTTON_LEFT;
            break;
        case Step::kFocusGained:
            event.window.type = SDL_WINDOWEVENT;
            event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            break;
        }
        mClose.Note(event);
    }

    bool Closing() const { return mClose.Closing(); }

private:
    SDL_SysWMmsg mRaw = {};
    NSdlAltF4Close mClose;
};

TEST(AltF4Close, TellsTheManagersCloseOnAltF4FromOtherCloses)
{
    using enum Step;
    const Sequence sequences[] = {
        {"no key: the close button", {}, false},
        {"Alt+F4, the close while Alt is held", {kAltDown, kTaken}, true},
        {"Alt+F4, the close after Alt was let go", {kAltDown, kTaken, kAltUp}, true},
        {"Alt+Enter held, then F4", {kAltDown, kReturnDown, kTaken}, true},
        {"a key binding without Alt", {kTaken}, false},
        {"Alt let go before the manager took the keyboard", {kAltDown, kAltUp, kTaken}, false},
        {"the focus moved away while Alt was held", {kAltDown, kTakenNormal}, false},
        {"a key pressed after the binding", {kAltDown, kTaken, kAltUp, kReturnDown}, false},
        {"a click after the binding (the close button)", {kAltDown, kTaken, kAltUp, kClick}, false},
        {"the focus back after the binding", {kAltDown, kTaken, kAltUp, kFocusGained}, false},
        {"Alt+F4 again after another binding", {kAltDown, kTaken, kAltUp, kReturnDown, kAltDown, kTaken}, true},
    };
    for (const Sequence& sequence : sequences)
    {
        Reader reader;
        for (const Step step : sequence.steps)
            reader.Read(step);
        EXPECT_EQ(reader.Closing(), sequence.altF4) << sequence.name;
    }
}
} // namespace
