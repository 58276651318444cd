#pragma once
// Starting SDL's video for a program that shows its window on the player's
// desktop, shared by both programs' window layers. Without a display server
// (no X11, no Wayland) SDL falls back on drivers that show nothing there
// ("offscreen", "dummy") or take over the console ("KMSDRM"); a game run on
// one unasked would run unseen. So such a driver is used only when
// SDL_VIDEODRIVER names it.

#include "platform/sdl/PlatformSdlWindowState.h"

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Rect;
struct SDL_Window;
union SDL_Event;

// SDL_InitSubSystem of SDL_INIT_VIDEO and flags, on SDL's drivers in
// PlatformSdlDriverOrder's order unless SDL_VIDEODRIVER names one, with the window system's
// raw events asked for (NSdlKeyTimes reads its key times from them), and
// SDL's signal handlers left out when the program catches the requests to
// end it itself (PlatformCatchQuitSignals). On X11
// a request the display server refuses is said on stderr and the program
// goes on, where Xlib would end it, and a connection the server closed ends
// the program through PlatformEndOnLostDisplay. False, with SDL's video
// stopped again and the reason in error (naming the video subsystem, and the
// driver SDL_VIDEODRIVER asked for), when it cannot start or only a driver
// without a display server was found unasked. The refusals that concern a
// window another client destroyed (PlatformSdlWatchWindow), and all those
// that come once one is gone, are not said: the program is ending.
bool PlatformStartSdlVideo(uint32_t flags, std::string& error);

// The drivers SDL is to try, in its own order: all of them, less "wayland"
// when no Wayland session is there to answer, for libwayland would say so on
// stderr in words that are not the program's when SDL falls back on it (an
// X11 display too busy to take one more client, or none).
std::string PlatformSdlDriverOrder(const std::vector<std::string>& drivers, bool waylandSession);
// A Wayland session is there: WAYLAND_DISPLAY names one, or the default
// socket ("wayland-0") is in XDG_RUNTIME_DIR.
bool PlatformHasWaylandSession();

// The video driver SDL runs on ("x11", "wayland", ...); empty before it starts.
std::string PlatformSdlVideoDriver();

// SDL_GetDisplayBounds as the display is now: SDL reads each display's size
// as it starts and keeps it whatever becomes of the display's mode (another
// program's RandR request, xrandr -s). On X11 the rectangle of the display's
// CRTC, the active one at the place SDL has for it (where a display's mode
// changes, its place stays); SDL's own where no such CRTC is found. False
// when SDL knows no such display.
bool PlatformSdlDisplayBounds(int display, SDL_Rect& out);
// Whether event is the display server's news that a display changed its
// size or arrangement (X11: RandR's), which SDL passes on only as a raw
// event (SDL_SYSWMEVENT) and keeps its sizes through.
bool PlatformSdlDisplayChanged(const SDL_Event& event);
// Whether event is a raw one (SDL_SYSWMEVENT) the program reads: a key's
// (NSdlKeyTimes), a window's end (PlatformSdlDestroyedWindow), a display's
// change (PlatformSdlDisplayChanged) or a window manager taking the keyboard
// (NSdlAltF4Close).
bool PlatformSdlReadsRawEvent(const SDL_Event& event);

// Alt+F4, which window managers bind to their close (openbox, xfwm4,
// fluxbox), reaches the program only as the window's close request. It is
// told apart by what came before: Alt went down in the program's window, the
// manager took the keyboard as Alt was held (X11's focus change in grab
// mode, as a key binding's press brings), and no other key, click or focus
// came since. Main thread, each event in the order the program reads them.
class NSdlAltF4Close
{
public:
    void Note(const SDL_Event& event);
    // Whether a close request read now comes from Alt+F4.
    bool Closing() const { return mTaken; }

private:
    bool mAltDown = false;
    bool mTaken = false; // the manager took the keyboard while Alt was held
};

// Whether news that window was moved, sized, reframed, mapped or unmapped
// waits on SDL's connection (X11), which SDL has yet to take in: what is
// readable is read into the queue and looked at there, left for SDL. False
// elsewhere.
bool PlatformSdlWindowNewsWaits(SDL_Window* window);

// Whether another client destroyed window, as told so far or, where no news
// said so, as the display server answers now (a round trip): the news of the
// window's end may wait unread. Before a call that waits on the window.
bool PlatformSdlAskWindowGone(SDL_Window* window);
// A connection the display server closed (another client had it cut:
// xdotool windowkill) is read by Xlib at the program's next request, which
// ends the program with its files written (PlatformEndOnLostDisplay). Mesa's
// GLX reads it first when that request is its own, and crashes: this ends
// the program the same way when the server has hung up the connection of
// the watched windows, before a window for drawing is made. Nothing before
// a window is watched, or off X11.
void PlatformSdlCheckConnection();
// SDL_DestroyWindow, which also hides the window first: without waiting for
// good when the window is gone, or goes meanwhile. The window is no longer
// watched, and a destruction that the program does itself is no destruction
// by another.
void PlatformSdlDestroyWindow(SDL_Window* window);

// Whenever the pointer comes into a window, SDL reads the keyboard as it is
// at that moment (X11's KeymapNotify) and makes presses and releases of its
// own for the keys it finds changed, ahead of the key events still queued:
// an Alt let go just after a Return pressed with it reads as let go before
// it, and the chord is lost (a fullscreen window that comes under the
// pointer while keys are tapped). A window of the program's hears every key
// while it has the keyboard focus, and SDL reads the keyboard afresh when it
// gains the focus; so this asks for no such news on window.
void PlatformSdlTakeKeysInOrder(SDL_Window* window);

// SDL_ShowWindow and SDL_RestoreWindow, which on X11 wait for good until the
// window is mapped. A window manager can lose the request to map it: openbox
// loses those that reach it in the moments it sets itself up, so a game
// started with the desktop would wait with no window. While SDL waits, the
// request is made again, from a connection of its own, every
// kMapAskAgainMs until the window is mapped; one the window manager never
// maps is given up after kMapGiveUpMs, said on stderr, and SDL let go. SDL is
// let go at once, too, when the window is gone (another client destroyed it
// as it was being shown) or the program is to end (PlatformIsEnding).
constexpr uint32_t kMapAskAgainMs = 500;
constexpr uint32_t kMapGiveUpMs = 30000;
void PlatformSdlShowWindow(SDL_Window* window);
void PlatformSdlRestoreWindow(SDL_Window* window);
// SDL_HideWindow, which on X11 waits for good until the window is unmapped:
// nothing on a window that is gone, and SDL let go when another client
// destroys it meanwhile.
void PlatformSdlHideWindow(SDL_Window* window);

// SDL_SetWindowBordered. On X11 SDL then waits, on a window it takes for
// shown, until the window is viewable, which one another client destroyed,
// or one the window manager took off the screen, never is: there the frame
// is asked of the window manager itself (the Motif hints) with no wait, and
// a window that is gone is left as it is.
void PlatformSdlSetWindowBordered(SDL_Window* window, bool bordered);
