#pragma once
// The program's windows as the display server has told of them, kept from
// its news as it is read, for both programs' window layers: a frame with no
// news asks the server nothing. Kept for each window the program watches
// (PlatformSdlWatchWindow): its client area's place on the screen and size,
// whether it is mapped, whether its window manager shows it in its
// fullscreen state, the frame the manager says it drew, whether another
// client destroyed it, and whether the manager has handled the program's
// requests on it (a window that is never shown, resized after them, shows
// the size once it has). Kept for the display: who manages its windows and
// whether that one makes a window fullscreen when asked.
//
// News is taken in as Xlib reads it off the connection, before SDL sees it:
// what an event tells is noted there, and what it says changed without
// telling (a place relative to a frame, a property) is asked of the server
// once, as the read ends (PlatformSdlEndRead). News that SDL answers with a
// question of its own (a change of focus, of the pointer's presence, of the
// window's place or size, of its fullscreen state or its frame) reaches SDL a
// few of a kind a read, the last one always: a storm of it from another
// client cannot keep SDL's read going for good.
//
// Main thread only, but for what the X error handler reads (which windows
// are gone). Off X11 the answers are SDL's own.

#include <cstdint>
#include <vector>

struct SDL_Window;
union SDL_Event;

// Who manages the windows, as X11 ids: the owner of the screen's WM_Sn
// selection and the window an EWMH manager names itself by; 0 for none.
struct NManagerIdentity
{
    unsigned long mSelectionOwner = 0;
    unsigned long mNamed = 0;

    bool operator==(const NManagerIdentity&) const = default;
};

// A window as the display server shows it.
struct NShownWindow
{
    int x = 0; // the client area's top-left corner on the screen
    int y = 0;
    int width = 0;
    int height = 0;
    bool mapped = false;
    bool fullscreen = false; // the manager shows it in its fullscreen state
};

// Notes window as one of the program's own: its state is kept from the
// server's news from now on, asked of the server once now. Another client
// may destroy it (xdotool windowclose; a window manager's death leaves them
// be), which SDL has no event for: SDL goes on reading its state from
// requests the server refuses, and may wait for good for an event that
// never comes (when it hides or shows it); the calls that wait are made safe
// on one that is gone (PlatformSdlShowWindow and the others).
void PlatformSdlWatchWindow(SDL_Window* window);
// The window as last told; false for a window not watched (then SDL's own
// idea of its place and size, and not fullscreen unless SDL asked so).
bool PlatformSdlShown(SDL_Window* window, NShownWindow& out);
// The client area's place on the screen and its size (PlatformSdlShown).
void PlatformSdlWindowRect(SDL_Window* window, int& x, int& y, int& width, int& height);
void PlatformSdlWindowSize(SDL_Window* window, int& width, int& height);
// The frame the window manager says it drew around window's client area
// (_NET_FRAME_EXTENTS: left, right, top, bottom); false without one.
bool PlatformSdlFrameExtents(SDL_Window* window, int (&extents)[4]);
// Whether another client destroyed the watched window, as told so far; false
// for a window not watched.
bool PlatformSdlWindowGone(SDL_Window* window);
// The SDL id of the watched window whose destruction by another client the
// raw event event (SDL_SYSWMEVENT) reports; 0 for every other event.
uint32_t PlatformSdlDestroyedWindow(const SDL_Event& event);

// Who manages the windows of window's display, as last told, and a count of
// the changes of that told so far (which a later look compares).
NManagerIdentity PlatformSdlManager(SDL_Window* window, uint32_t& changes);

// Asks window's manager to show that it has handled every request made on
// window so far: the window's probe is resized to a size of its own, which
// the manager passes on once it has handled what came before.
void PlatformSdlAskManager(SDL_Window* window);
// Whether the manager has shown that it handled the requests before the
// last PlatformSdlAskManager (without one, at once).
bool PlatformSdlManagerAnswered(SDL_Window* window);

// Begins a read of the window system's news: each kind of news SDL answers
// with a question reaches it a few times again. While a window waits for its
// manager's answer, all the server has sent so far is read first (a round
// trip): requests the server handles itself are answered in the same read.
void PlatformSdlBeginRead();
// Ends the read: hands SDL the last news of each kind held back from it,
// which the caller has SDL take in (true when there was some); then asks the
// server what the news read said changed without telling.
bool PlatformSdlHandBackHeldNews();
void PlatformSdlEndRead();

// Takes in all the news the server has sent so far and asks what it said
// changed (a round trip, at a request of the program's that depends on the
// window as it is now).
void PlatformSdlCatchUp();

// Forgets the windows of a start of SDL's video that ended.
void PlatformSdlForgetWatchedWindows();
