#include "platform/sdl/PlatformSdlWindowManager.h"

#include "platform/sdl/PlatformSdlVideo.h"
#include "platform/sdl/PlatformSdlX11.h"

#include <SDL.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xutil.h>
#endif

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

bool ListsFullscreenState(Display* display, Window window)
{
    return ListsAtom(display, window, XInternAtom(display, "_NET_WM_STATE", False),
                     XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
}
#endif
} // namespace

void NWindowAnswers::NoteRequest()
{
    mPending = true;
    mSettled = false;
    mAsked = false;
    mRounds = 0;
}

void NWindowAnswers::PlaceClient(SDL_Window* window, int x, int y)
{
    mPlaceWanted = true;
    mPlaceX = x;
    mPlaceY = y;
    mPlaceTries = 0;
    // Asked at once of a window that has settled, or settles now (without a
    // manager); else once it has.
    if (!mPending || Settle(window))
        SendPlace(window);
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
        NoteRequest();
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
        mPlaceWanted = false;
        mSettled = true;
        return look;
    }
    // One that takes the place over says so before it handles requests, and
    // again once it does: asked anew each time, the last asks it.
    const NManagerIdentity manager = ManagerOf(display);
    look.managerChanged = mManagerKnown && !(manager == mManager);
    mManager = manager;
    mManagerKnown = true;
    if (look.managerChanged)
        NoteRequest();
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
        mPending = false;
        mPlaceWanted = false;
        return mSettled = true;
    }
    mSettled = false;
    // No manager answers at once: one look then settles the window, and
    // places it, without waiting for the next.
    for (;;)
    {
        while (mPending)
        {
            if (!mAsked)
                Ask(window);
            if (!Answered(window))
            {
                if (SDL_GetTicks64() - mAskedAt >= kAskAgainMs)
                    Ask(window);
                return false;
            }
            mAsked = false;
            if (++mRounds >= kSettlingRounds)
                mPending = false;
        }
        // A place is the client area's once the window is on the screen in
        // the frame its manager gives it: until it is mapped, the place waits.
        XWindowAttributes attributes{};
        if (!mPlaceWanted || !XGetWindowAttributes(display, handle, &attributes) ||
            attributes.map_state != IsViewable)
            break;
        int clientX = 0;
        int clientY = 0;
        Window child = 0;
        XTranslateCoordinates(display, handle, DefaultRootWindow(display), 0, 0, &clientX, &clientY, &child);
        if ((clientX == mPlaceX && clientY == mPlaceY) || mPlaceTries >= kPlaceTries)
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
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Of(window, display, handle))
        return;
    // A window that is never shown: a manager sees its requests to be sized
    // and handles them in order with the rest, passing them on as they are.
    if (mProbe == 0)
    {
        XSetWindowAttributes attributes{};
        mProbe = XCreateWindow(display, DefaultRootWindow(display), -100, -100, 1, 1, 0, 0, InputOnly, nullptr, 0,
                               &attributes);
        mProbeWidth = 1;
    }
    mProbeWidth = mProbeWidth % 4000 + 1;
    XResizeWindow(display, mProbe, mProbeWidth, 1);
    XFlush(display);
    mAsked = true;
    mAskedAt = SDL_GetTicks64();
#else
    (void)window;
#endif
}

bool NWindowAnswers::Answered(SDL_Window* window) const
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Of(window, display, handle) || mProbe == 0)
        return true;
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    return XGetGeometry(display, mProbe, &root, &x, &y, &width, &height, &border, &depth) != 0 &&
           width == mProbeWidth;
#else
    (void)window;
    return true;
#endif
}

void NWindowAnswers::Release(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (mProbe != 0 && X11Of(window, display, handle))
        XDestroyWindow(display, mProbe);
#else
    (void)window;
#endif
    mProbe = 0;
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
    const Window manager = ManagerWindow(display);
    if (manager == 0 || manager == gRefusedFullscreen)
        return false;
    return ListsAtom(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTED", False),
                     XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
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
    if (X11Of(window, display, handle) && !PlatformSdlWindowGone(window))
        gRefusedFullscreen = ManagerWindow(display);
#else
    (void)window;
#endif
}

bool PlatformSdlShownFullscreen(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (X11Of(window, display, handle))
        return !PlatformSdlWindowGone(window) && ListsFullscreenState(display, handle);
#endif
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool PlatformSdlAskFullscreenState(SDL_Window* window, bool fullscreen)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Of(window, display, handle) || PlatformSdlWindowGone(window) ||
        ListsFullscreenState(display, handle) == fullscreen)
        return false;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = handle;
    request.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    request.xclient.format = 32;
    request.xclient.data.l[0] = fullscreen ? 1 : 0; // _NET_WM_STATE_ADD, _NET_WM_STATE_REMOVE
    request.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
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
