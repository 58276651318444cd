#include "platform/sdl/PlatformSdlWindowManager.h"

#include "platform/sdl/PlatformSdlVideo.h"
#include "platform/sdl/PlatformSdlX11.h"

#include <SDL.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

#include <vector>

namespace
{
// A question left unanswered this long is asked again: one asked while a
// window manager set itself up reached nobody, and one a manager that was
// killed kept is lost (asked again, the display server answers it itself).
constexpr uint64_t kAskAgainMs = 2000;
// A window manager may carry out a request after it has read the ones that
// followed it (metacity shows a window fullscreen once it is idle): the
// window has settled once it answered this many questions in a row.
constexpr int kSettlingRounds = 2;
// A place asked for, then corrected by where the manager put it: a manager
// may frame a window it maps one way and one it moves another (twm).
constexpr int kPlaceTries = 3;

#if defined(SDL_VIDEO_DRIVER_X11)
// The window manager (by ManagerWindow) that refused a fullscreen request
// this run; main thread only.
Window gRefusedFullscreen = 0;

// The top-left corner of window's client area on the screen and of the frame
// a window manager places it by: the window's ancestor that is a child of
// the root window (the window itself without a manager), or where an EWMH
// manager framed it, the frame it says it drew (_NET_FRAME_EXTENTS), which
// leaves out borders it keeps unseen around it (metacity's, to be taken by
// the pointer). A manager that went leaves its word on the window behind.
bool ClientAndFrameOrigins(Display* display, Window window, int& clientX, int& clientY, int& frameX, int& frameY)
{
    const Window root = DefaultRootWindow(display);
    Window child = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &clientX, &clientY, &child))
        return false;
    // The frames are the manager's.
    const NAskingAboutOthers others(display);
    Window frame = window;
    for (;;)
    {
        Window rootOut = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, frame, &rootOut, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        if (parent == root || parent == 0)
            break;
        frame = parent;
    }
    bool told = false;
    if (frame != window)
    {
        ReadProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 4,
                     [&](unsigned long count, const unsigned long* extents) {
                         // left, right, top, bottom
                         told = count == 4;
                         if (told)
                         {
                             frameX = clientX - static_cast<int>(extents[0]);
                             frameY = clientY - static_cast<int>(extents[2]);
                         }
                     });
    }
    if (told)
        return true;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, frame, &attributes))
        return false;
    frameX = attributes.x;
    frameY = attributes.y;
    return true;
}

#endif
} // namespace

void NWindowAnswers::NoteRequest(SDL_Window* window)
{
    mPending = true;
    mSettled = false;
    mRounds = 0;
    Ask(window);
}

void NWindowAnswers::PlaceClient(SDL_Window* window, int x, int y)
{
    NShownWindow shown;
    PlatformSdlShown(window, shown);
    mPlaceX = x;
    mPlaceY = y;
    mPlaceTries = 0;
    if (!mPending && shown.mapped && shown.x == x && shown.y == y)
    {
        mPlaceWanted = false;
        return;
    }
    mPlaceWanted = true;
    // Asked at once of a window that has settled; else once it has.
    if (!mPending)
        SendPlace(window);
    else
        SettleNow(window);
}

void NWindowAnswers::SizeClient(SDL_Window* window, int width, int height)
{
    NShownWindow shown;
    PlatformSdlShown(window, shown);
    mSizeWidth = width;
    mSizeHeight = height;
    if (!mPending && shown.width == width && shown.height == height)
    {
        mSizeWanted = false;
        return;
    }
    mSizeWanted = true;
    if (!mPending)
        SendSize(window);
    else
        SettleNow(window);
}

void NWindowAnswers::SettleNow(SDL_Window* window)
{
    PlatformSdlCatchUp();
    Settle(window);
}

void NWindowAnswers::SendSize(SDL_Window* window)
{
    mSizeWanted = false;
    SDL_SetWindowSize(window, mSizeWidth, mSizeHeight);
    NoteRequest(window);
}

void NWindowAnswers::SendPlace(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (X11Of(window, display, handle))
    {
        int clientX = 0;
        int clientY = 0;
        int frameX = 0;
        int frameY = 0;
        if (PlatformSdlWindowGone(window) || !ClientAndFrameOrigins(display, handle, clientX, clientY, frameX, frameY))
        {
            mPlaceWanted = false;
            return;
        }
        if (mPlaceTries == 0)
        {
            // A window manager places the frame where the client asks its
            // window to stand (the top-left gravity the program's windows have).
            mRequestX = mPlaceX - (clientX - frameX);
            mRequestY = mPlaceY - (clientY - frameY);
        }
        else
        {
            // This one frames it its own way: moved by what it was off.
            mRequestX -= clientX - mPlaceX;
            mRequestY -= clientY - mPlaceY;
        }
        ++mPlaceTries;
        // Through SDL, which keeps its own idea of the place: it takes off
        // the frame it last heard of, which is put on first.
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0)
            top = left = 0;
        SDL_SetWindowPosition(window, mRequestX + left, mRequestY + top);
        NoteRequest(window);
        return;
    }
#endif
    SDL_SetWindowPosition(window, mPlaceX, mPlaceY);
    mPlaceWanted = false;
}

NWindowAnswers::Look NWindowAnswers::LookAt(SDL_Window* window)
{
    Look look;
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Of(window, display, handle) || PlatformSdlWindowGone(window))
    {
        mPending = false;
        ForgetPlace();
        mSettled = true;
        return look;
    }
    // One that takes the place over says so before it handles requests, and
    // again once it does: asked anew each time, the last asks it.
    uint32_t changes = 0;
    PlatformSdlManager(window, changes);
    look.managerChanged = mManagerKnown && changes != mManagerChanges;
    mManagerChanges = changes;
    mManagerKnown = true;
    if (look.managerChanged)
        NoteRequest(window);
#endif
    look.settled = Settle(window);
    return look;
}

bool NWindowAnswers::Settle(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Of(window, display, handle))
    {
        if (mSizeWanted)
            SendSize(window);
        mPending = false;
        ForgetPlace();
        return mSettled = true;
    }
    mSettled = false;
    // Without an EWMH manager the requests are handled as they come: one
    // answer tells.
    uint32_t changes = 0;
    const int rounds = PlatformSdlManager(window, changes).mNamed != 0 ? kSettlingRounds : 1;
    for (;;)
    {
        while (mPending)
        {
            if (!mAsked)
                Ask(window);
            if (!PlatformSdlManagerAnswered(window))
            {
                if (SDL_GetTicks64() - mAskedAt >= kAskAgainMs)
                    Ask(window);
                return false;
            }
            mAsked = false;
            if (++mRounds >= rounds)
                mPending = false;
        }
        NShownWindow shown;
        PlatformSdlShown(window, shown);
        if (mSizeWanted)
        {
            if (shown.width == mSizeWidth && shown.height == mSizeHeight)
                mSizeWanted = false;
            else
                SendSize(window);
            continue;
        }
        // A place is the client area's once the window is on the screen in
        // the frame its manager gives it: until it is mapped, the place waits.
        if (!mPlaceWanted || !shown.mapped)
            break;
        if ((shown.x == mPlaceX && shown.y == mPlaceY) || mPlaceTries >= kPlaceTries)
        {
            mPlaceWanted = false;
            break;
        }
        SendPlace(window);
    }
#else
    (void)window;
    mPending = false;
#endif
    return mSettled = true;
}

void NWindowAnswers::Ask(SDL_Window* window)
{
    PlatformSdlAskManager(window);
    mAsked = true;
    mAskedAt = SDL_GetTicks64();
}

NWindowFullscreen::Outcome NWindowFullscreen::Follow(SDL_Window* window, const NWindowAnswers::Look& answer)
{
    Outcome outcome;
    NShownWindow shown;
    PlatformSdlShown(window, shown);
    // Given once the window is in the manager's fullscreen state over its
    // whole display: the state alone may be the one the program put on the
    // window before it was shown, or one a manager sets while it leaves the
    // client area where its frame put it (fluxbox).
    SDL_Rect display{};
    if (mPending && !mGiven && shown.fullscreen &&
        PlatformSdlDisplayBounds(SDL_GetWindowDisplayIndex(window), display))
        mGiven = shown.x == display.x && shown.y == display.y && shown.width == display.w && shown.height == display.h;
    // A manager that takes the place over is asked for the mode anew.
    if (answer.managerChanged)
        mFollowed = false;
    if (answer.managerChanged || !answer.settled)
        return outcome;
    if (mPending)
    {
        mPending = false;
        if (!mGiven && !PlatformSdlWindowGone(window))
        {
            PlatformSdlNoteFullscreenRefused(window);
            outcome.refused = true;
            return outcome;
        }
    }
    if (!mByPlace && shown.mapped && shown.fullscreen != mAsked && PlatformSdlWindowManagerFullscreens(window))
    {
        mAsked = shown.fullscreen;
        mFollowed = true;
        outcome.changedByDesktop = true;
        outcome.fullscreen = shown.fullscreen;
    }
    return outcome;
}

bool NWindowFullscreen::Ask(SDL_Window* window, NWindowAnswers& answers, bool fullscreen)
{
    if (fullscreen != mAsked)
    {
        answers.ForgetPlace();
        mFollowed = false;
    }
    mAsked = fullscreen;
    // The desktop put the window in this mode: asked for again while the
    // game follows, before the manager settles on what else it asks, it
    // would fight a desktop that toggles on meanwhile.
    if (mFollowed)
        return true;
    // A window another program destroyed takes no request: none is turned
    // down.
    if (PlatformSdlWindowGone(window))
        return true;
    // What the window shows tells where it stands only once the manager has
    // handled what came before.
    const bool shownSo = answers.IsSettled() && PlatformSdlShownFullscreen(window) == fullscreen;
    const bool sdlFullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    if (fullscreen && PlatformSdlWindowManagerFullscreens(window))
    {
        mByPlace = false;
        if (mPending || shownSo)
            return true;
        // SDL takes the window for fullscreen for as long as it last asked
        // so: a window its manager does not show so is asked for anew.
        if (sdlFullscreen)
            SDL_SetWindowFullscreen(window, 0);
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            return false;
        // SDL asks a window not yet on the screen only once it shows it.
        NShownWindow shown;
        PlatformSdlShown(window, shown);
        if (!shown.mapped)
            PlatformSdlAskFullscreenState(window, true);
        mPending = true;
        mGiven = false;
        answers.NoteRequest(window);
        return true;
    }
    mPending = false;
    mByPlace = fullscreen;
    if (sdlFullscreen)
    {
        if (SDL_SetWindowFullscreen(window, 0) != 0)
            return false;
        answers.NoteRequest(window);
    }
    // A manager that took another's place shows the window as that one left
    // it, whatever SDL asked last.
    else if ((PlatformSdlShownFullscreen(window) || !answers.IsSettled()) &&
             PlatformSdlAskFullscreenState(window, false))
    {
        answers.NoteRequest(window);
    }
    return true;
}

bool PlatformSdlWindowManagerFullscreens(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info))
        return false;
    if (info.subsystem == SDL_SYSWM_WAYLAND)
        return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Of(window, display, handle))
        return false;
    uint32_t changes = 0;
    const Window manager = PlatformSdlManager(window, changes).mNamed;
    return manager != 0 && manager != gRefusedFullscreen && X11ManagerFullscreens(display);
#else
    return false;
#endif
}

void PlatformSdlNoteFullscreenRefused(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    // A window another program destroyed meanwhile tells nothing of the
    // window manager.
    uint32_t changes = 0;
    if (X11Of(window, display, handle) && !PlatformSdlWindowGone(window))
        gRefusedFullscreen = PlatformSdlManager(window, changes).mNamed;
#else
    (void)window;
#endif
}

bool PlatformSdlShownFullscreen(SDL_Window* window)
{
    NShownWindow shown;
    PlatformSdlShown(window, shown);
    return shown.fullscreen && !PlatformSdlWindowGone(window);
}

bool PlatformSdlAskFullscreenState(SDL_Window* window, bool fullscreen)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Of(window, display, handle) || PlatformSdlWindowGone(window))
        return false;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    const Atom wanted = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    NShownWindow shown;
    PlatformSdlShown(window, shown);
    if (!shown.mapped)
    {
        // A window not on the screen says its state itself, which the
        // manager reads as it takes it up: a manager that reads a request of
        // its fullscreen only later lays the window out as a framed one
        // first, the client area where the frame leaves it (fluxbox).
        std::vector<Atom> atoms;
        ReadProperty(display, handle, state, XA_ATOM, 4096, [&](unsigned long count, const unsigned long* items) {
            for (unsigned long i = 0; i < count; ++i)
            {
                if (items[i] != wanted)
                    atoms.push_back(items[i]);
            }
        });
        if (fullscreen)
            atoms.push_back(wanted);
        XChangeProperty(display, handle, state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
        XFlush(display);
        return true;
    }
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = handle;
    request.xclient.message_type = state;
    request.xclient.format = 32;
    request.xclient.data.l[0] = fullscreen ? 1 : 0; // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    request.xclient.data.l[1] = static_cast<long>(wanted);
    request.xclient.data.l[3] = 1; // a program's own request
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(display);
    return true;
#else
    (void)window;
    (void)fullscreen;
    return false;
#endif
}

void PlatformSdlRaiseWithoutFocus(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (X11Of(window, display, handle))
    {
        if (!PlatformSdlWindowGone(window))
        {
            XRaiseWindow(display, handle);
            XFlush(display);
        }
        return;
    }
#endif
    SDL_RaiseWindow(window);
}

void PlatformSdlMarkSplash(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Of(window, display, handle))
        return;
    XWMHints* hints = XGetWMHints(display, handle);
    XWMHints none{};
    XWMHints& told = hints ? *hints : none;
    told.flags |= InputHint;
    told.input = False;
    XSetWMHints(display, handle, &told);
    if (hints)
        XFree(hints);
    const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    const Atom splash = XInternAtom(display, "_NET_WM_WINDOW_TYPE_SPLASH", False);
    XChangeProperty(display, handle, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&splash),
                    1);
    XFlush(display);
#else
    (void)window;
#endif
}
