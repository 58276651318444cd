#pragma once
// SDL events made the way SDL's own drivers make them, for tests of what reads
// them: keys and mouse buttons pushed onto the event queue (keys also with the
// keyboard's state), and buttons of SDL's virtual joysticks pressed and let go.

// gtest goes first: X11's macros (None, Bool) would change its names.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

// Queues a key event as SDL's keyboard driver does, for the window whose SDL
// id is window (0: no window of the program's has the keyboard focus).
inline void PushKeyEvent(Uint32 type, SDL_Scancode code, Uint16 modifiers = KMOD_NONE, Uint8 repeat = 0,
                         Uint32 window = 0)
{
    SDL_Event event = {};
    event.key.type = type;
    event.key.windowID = window;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = code;
    event.key.keysym.mod = modifiers;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Queues a key event as SDL's X11 driver does when asked for the raw events:
// first the X server's event, stamped serverTime (milliseconds), then the key
// event SDL makes of it, stamped with the time SDL read it.
inline void PushServerKeyEvent(Uint32 type, SDL_Scancode code, Uint32 serverTime, Uint8 repeat = 0)
{
    SDL_SysWMmsg raw = {};
    SDL_VERSION(&raw.version);
    raw.subsystem = SDL_SYSWM_X11;
    raw.msg.x11.event.xkey.type = type == SDL_KEYDOWN ? KeyPress : KeyRelease;
    raw.msg.x11.event.xkey.time = serverTime;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    SDL_Event event = {};
    event.syswm.type = SDL_SYSWMEVENT;
    event.syswm.msg = &raw;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    PushKeyEvent(type, code, KMOD_NONE, repeat);
}

// Queues a key event as SDL's keyboard driver does for a real keyboard, which
// also sets the key's state: reads of the state find it down until it is let
// go. (SDL hands its state out read-only; its driver writes it in place.)
inline void PushKeyboardKey(Uint32 type, SDL_Scancode code, Uint16 modifiers = KMOD_NONE)
{
    int count = 0;
    Uint8* state = const_cast<Uint8*>(SDL_GetKeyboardState(&count));
    ASSERT_LT(int(code), count);
    state[code] = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    PushKeyEvent(type, code, modifiers);
}

// Queues a mouse button event as SDL's mouse driver does; which is the mouse
// (SDL_TOUCH_MOUSEID: a touch standing in for it).
inline void PushMouseButtonEvent(Uint32 type, Uint8 button, Uint32 which = 0)
{
    SDL_Event event = {};
    event.button.type = type;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.which = which;
    event.button.button = button;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Presses and lets go a button of a virtual joystick as its driver would,
// both before anything reads the joystick's state.
inline void TapVirtualButton(SDL_Joystick* joystick, int button)
{
    ASSERT_NE(joystick, nullptr);
    SDL_JoystickSetVirtualButton(joystick, button, SDL_PRESSED);
    SDL_JoystickUpdate();
    SDL_JoystickSetVirtualButton(joystick, button, SDL_RELEASED);
    SDL_JoystickUpdate();
}
