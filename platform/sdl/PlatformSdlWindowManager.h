#pragma once
// The window manager as both programs' windows meet it. On a desktop one
// stands between the program and the display server: it takes the program's
// requests on a window (its size, place, frame, fullscreen) and answers them
// in its own time and in order: at once, late (it was stopped a while), in
// its own way (a tile, rows kept for a panel), or never (it was killed, or
// another took its place). Three rules follow, held here for both programs:
// - what the display server shows of a window answers the program's requests
//   only once the window manager has handled every one of them
//   (NWindowAnswers::Look);
// - a window covers its display through the manager's fullscreen where it
//   has one that gives it (PlatformSdlWindowManagerFullscreens), else by
//   standing over the display without a frame;
// - a place asked for is the client area's, whatever frame the manager puts
//   around it, and it is asked for with the frame the manager has settled on
//   (NWindowAnswers::PlaceClient).
// Main thread only. Off X11 the window system answers at once: every look
// is settled and a place is SDL's.

#include <cstdint>

struct SDL_Window;

// Who manages the windows, as X11 ids: the owner of the screen's WM_Sn
// selection and the window an EWMH manager names itself by; 0 for none.
struct NManagerIdentity
{
    unsigned long mSelectionOwner = 0;
    unsigned long mNamed = 0;

    bool operator==(const NManagerIdentity&) const = default;
};

class NWindowAnswers
{
public:
    NWindowAnswers() = default;
    NWindowAnswers(const NWindowAnswers&) = delete;
    NWindowAnswers& operator=(const NWindowAnswers&) = delete;

    // The program asked window's manager for something: what the window
    // shows answers nothing until the manager has handled it.
    void NoteRequest();
    // Asks for window's client area to stand at x, y on the screen: asked of
    // the manager once it has handled what came before, with the frame it
    // has then, and again, moved by what it was off, where the manager put it
    // elsewhere (it frames windows its own way) once it is on the screen; a
    // manager that keeps it elsewhere after a few tries has answered.
    void PlaceClient(SDL_Window* window, int x, int y);
    // A place asked for another mode than the one asked now is asked no more.
    void ForgetPlace() { mPlaceWanted = false; }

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

    // Gives up the question window of window's display: before the window goes.
    void Release(SDL_Window* window);

private:
    // Asks, and waits for no answer that has not come: whether the manager
    // has handled every request, and the place asked is taken.
    bool Settle(SDL_Window* window);
    void Ask(SDL_Window* window);
    bool Answered(SDL_Window* window) const;
    void SendPlace(SDL_Window* window);

    bool mPending = false;      // requests the manager may not have handled
    bool mSettled = true;
    bool mAsked = false;        // a question waits for its answer
    int mRounds = 0;            // questions answered since the last request
    uint64_t mAskedAt = 0;      // SDL's milliseconds
    unsigned long mProbe = 0;   // the window the questions are asked on
    unsigned int mProbeWidth = 1;
    NManagerIdentity mManager; // the manager at the last look
    bool mManagerKnown = false;
    bool mPlaceWanted = false;
    int mPlaceX = 0;
    int mPlaceY = 0;
    int mPlaceTries = 0;
    int mRequestX = 0;          // where the frame was asked to stand for the place
    int mRequestY = 0;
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
// names _NET_WM_STATE_FULLSCREEN); elsewhere whether SDL asked for it.
bool PlatformSdlShownFullscreen(SDL_Window* window);
// Asks the window manager to show window fullscreen or no longer, whatever
// SDL took the window for (a manager that took another's place reads the
// state the window was left in); nothing when it shows it so already.
// True when a request was made.
bool PlatformSdlAskFullscreenState(SDL_Window* window, bool fullscreen);

// Puts window above the other windows without asking for the keyboard focus
// (SDL_RaiseWindow asks the window manager to activate it).
void PlatformSdlRaiseWithoutFocus(SDL_Window* window);
// Tells the window manager, before window is shown, that it is a splash
// picture that takes no keyboard focus: the focus stays with the game
// window, and nothing goes back and forth between the two.
void PlatformSdlMarkSplash(SDL_Window* window);
