#pragma once
// The window manager as both programs' windows meet it. On a desktop one
// stands between the program and the display server: it takes the program's
// requests on a window (its size, place, frame, fullscreen) and answers them
// in its own time and in order: at once, late (it was stopped a while), in
// its own way (a tile, rows kept for a panel), or never (it was killed, or
// another took its place). And the desktop changes a window too, through the
// manager: its fullscreen key, a pager, a tiling manager's command. The
// rules, held here for both programs:
// - what the display server shows of a window answers the program's requests
//   only once the window manager has handled every one of them
//   (NWindowAnswers::Look);
// - a window covers its display through the manager's fullscreen where it
//   has one that gives it (PlatformSdlWindowManagerFullscreens), else by
//   standing over the display without a frame (NWindowFullscreen);
// - "not given" answers only the program's own request of the manager's
//   fullscreen; a change of that fullscreen that no request of the
//   program's waits for is the player's, through the desktop
//   (NWindowFullscreen::Follow);
// - a place asked for is the client area's, whatever frame the manager puts
//   around it, and it is asked for with the frame the manager has settled on
//   (NWindowAnswers::PlaceClient).
// What a look reads is what the display server has told (PlatformSdlShown),
// asked of it only as news says something changed. Main thread only. Off X11
// the window system answers at once: every look is settled and a place is
// SDL's.

#include "platform/sdl/PlatformSdlWindowState.h"

#include <cstdint>

struct SDL_Window;

class NWindowAnswers
{
public:
    NWindowAnswers() = default;
    NWindowAnswers(const NWindowAnswers&) = delete;
    NWindowAnswers& operator=(const NWindowAnswers&) = delete;

    // The program asked window's manager for something: what the window
    // shows answers nothing until the manager has handled it, which it is
    // asked to show at once.
    void NoteRequest(SDL_Window* window);
    // Asks for window's client area to stand at x, y on the screen: asked of
    // the manager once it has handled what came before, with the frame it
    // has then, and again, moved by what it was off, where the manager put it
    // elsewhere (it frames windows its own way) once it is on the screen; a
    // manager that keeps it elsewhere after a few tries has answered. Nothing
    // is asked of a settled window that stands there already.
    void PlaceClient(SDL_Window* window, int x, int y);
    // Asks for window's client area to be width x height: asked of the
    // manager once it has handled what came before, and only when the window
    // is not that size then (a manager ending its fullscreen gives the
    // window back its size, and one asked meanwhile may answer with the
    // fullscreen's own: sway). Nothing is asked of a settled window of that
    // size.
    void SizeClient(SDL_Window* window, int width, int height);
    // A place or size asked for another mode than the one asked now is asked
    // no more.
    void ForgetPlace() { mPlaceWanted = mSizeWanted = false; }

    struct Look
    {
        // The window manager has handled every request noted (one that went
        // counts as having handled them; without one each is handled at once).
        bool settled = true;
        // A window manager came, went or took another's place since the last
        // look: the requests before may be lost, or answered for another.
        bool managerChanged = false;
    };
    // Looked at once a pump, after the window system's news is read.
    Look LookAt(SDL_Window* window);
    // The last look's answer, unsettled again by a request since.
    bool IsSettled() const { return mSettled; }

private:
    // Whether the manager has handled every request, and the place asked is
    // taken; asks again what is still to be shown, and waits for nothing.
    bool Settle(SDL_Window* window);
    void Ask(SDL_Window* window);
    void SendPlace(SDL_Window* window);
    void SendSize(SDL_Window* window);
    // Settles at once where the server handles the requests itself, as its
    // news is read.
    void SettleNow(SDL_Window* window);

    bool mPending = false;      // requests the manager may not have handled
    bool mSettled = true;
    bool mAsked = false;        // a question waits for its answer
    int mRounds = 0;            // questions answered since the last request
    uint64_t mAskedAt = 0;      // SDL's milliseconds
    uint32_t mManagerChanges = 0; // as the last look found them
    bool mManagerKnown = false;
    bool mSizeWanted = false;
    int mSizeWidth = 0;
    int mSizeHeight = 0;
    bool mPlaceWanted = false;
    int mPlaceX = 0;
    int mPlaceY = 0;
    int mPlaceTries = 0;
    int mRequestX = 0;          // where the frame was asked to stand for the place
    int mRequestY = 0;
};

// Whether a window covers its display, as the program asks and as the window
// manager and the desktop answer.
class NWindowFullscreen
{
public:
    // Asks for window over its whole display, or as a plain window: through
    // the manager's fullscreen where it makes one (nothing is asked of a
    // window it shows so already, or that waits for its answer), else the
    // window is to cover the display by its place (ByPlace), which the
    // caller gives it: no frame, placed over the display. False when SDL
    // turned the request down.
    bool Ask(SDL_Window* window, NWindowAnswers& answers, bool fullscreen);
    bool ByPlace() const { return mByPlace; }
    // The mode asked last, or taken from the desktop.
    bool IsFullscreen() const { return mAsked; }

    struct Outcome
    {
        // The manager handled the program's request of its fullscreen and
        // never showed the window so: it is not asked again this run
        // (PlatformSdlNoteFullscreenRefused), and the mode is to be asked
        // anew.
        bool refused = false;
        // The manager's fullscreen of the window changed with no request of
        // the program's waiting for it: the player's choice, through the
        // desktop, which the program follows (fullscreen: the window's now).
        bool changedByDesktop = false;
        bool fullscreen = false;
    };
    // Looked at after each look of answers (answer).
    Outcome Follow(SDL_Window* window, const NWindowAnswers::Look& answer);

private:
    bool mAsked = false;   // fullscreen asked (or the desktop's, followed)
    bool mByPlace = false; // fullscreen by the window's place, without the manager's
    bool mPending = false; // the manager's fullscreen asked, its answer not yet read
    bool mGiven = false;   // and the window shown so since
    bool mFollowed = false; // the mode taken from the desktop, which shows the window so
};

// Whether the display of window has a window manager that makes a window
// fullscreen when asked (X11: an EWMH one that lists
// _NET_WM_STATE_FULLSCREEN and has not refused it this run; a Wayland
// compositor always). Without one a window covers the display by its place.
bool PlatformSdlWindowManagerFullscreens(SDL_Window* window);
// Notes that the window manager of window's display, once it had handled the
// request, did not show window fullscreen: it is not asked again this run,
// and windows cover the display by their place. One that takes its place is
// asked anew.
void PlatformSdlNoteFullscreenRefused(SDL_Window* window);
// Whether the window manager shows window fullscreen (X11: its _NET_WM_STATE
// names _NET_WM_STATE_FULLSCREEN, as last told); elsewhere whether SDL asked
// for it.
bool PlatformSdlShownFullscreen(SDL_Window* window);
// Asks the window manager to show window fullscreen or no longer, whatever
// SDL took the window for (a manager that took another's place reads the
// state the window was left in); a window not on the screen says so in its
// state, which the manager reads as it maps it. True when a request was made
// (none on a window another client destroyed, or off X11).
bool PlatformSdlAskFullscreenState(SDL_Window* window, bool fullscreen);

// Puts window above the other windows without asking for the keyboard focus
// (SDL_RaiseWindow asks the window manager to activate it).
void PlatformSdlRaiseWithoutFocus(SDL_Window* window);
// Tells the window manager, before window is shown, that it is a splash
// picture that takes no keyboard focus: the focus stays with the game
// window, and nothing goes back and forth between the two.
void PlatformSdlMarkSplash(SDL_Window* window);
