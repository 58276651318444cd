#include "platform/sdl/PlatformSdlVideo.h"

#include "platform/Platform.h"
#include "platform/sdl/PlatformSdlEvents.h"
#include "platform/sdl/PlatformSdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/extensions/Xrandr.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace
{
// The drivers that show a window on a desktop.
bool OnDisplayServer(const char* driver)
{
    return driver && (strcmp(driver, "x11") == 0 || strcmp(driver, "wayland") == 0);
}

bool IsSet(const char* name)
{
    const char* value = getenv(name);
    return value && value[0];
}

// A busy display server turns new connections away while its queue of them
// is full, so a start that found no display server where one is named is
// tried again, a little later, this many times.
constexpr int kDisplayRetries = 10;
constexpr Uint32 kRetryPauseMs = 20;

#if defined(SDL_VIDEO_DRIVER_X11)
// Whether a watched window not yet noted gone no longer exists, as a
// connection of its own asks the server: a refusal may come before the news
// of the window's end is read, and no request may be made on the connection
// whose refusal is being read. A window found gone is noted so (the refusal
// of the question on it comes back through SayRefusedRequest).
bool FindGoneWindow(const char* server)
{
    const std::vector<unsigned long> handles = X11WindowsNotKnownGone();
    if (handles.empty())
        return false;
    Display* own = XOpenDisplay(server);
    if (!own)
        return false;
    bool gone = false;
    for (const unsigned long handle : handles)
    {
        XWindowAttributes attributes{};
        gone = XGetWindowAttributes(own, handle, &attributes) == 0 || gone;
    }
    XCloseDisplay(own);
    return gone;
}

// The connection whose refused requests are no news on this thread: the
// one NamesNoWindow asks on, or the program's own while it asks about
// another client's windows (NAskingAboutOthers); null while neither is.
thread_local Display* gAsking = nullptr;

// Whether handle names no window the server knows, as a connection of its
// own asks (see FindGoneWindow).
bool NamesNoWindow(const char* server, Window handle)
{
    Display* own = XOpenDisplay(server);
    if (!own)
        return false;
    Display* const before = gAsking;
    gAsking = own;
    XWindowAttributes attributes{};
    const bool none = XGetWindowAttributes(own, handle, &attributes) == 0;
    gAsking = before;
    XCloseDisplay(own);
    return none;
}

// Xlib's own handler ends the program on any request the display server
// refuses. A request SDL makes can be refused while the game itself is
// sound (the window layers make none they know the server refuses, such as
// a pointer barrier off the screen): such a refusal is said and the game
// goes on without what was asked. A window of the program's that the server
// no longer knows was destroyed by another client, and the program ends on
// that: it is noted, and no refusal is said from then on, whatever it names
// (the window, its frame that went with it, the drawing on it, or its
// parent, which SDL asks on about and the server no longer names). A window
// that went before a request on it reached the server, of the program's own
// or of another client's (a manager's frame, going as the manager lets the
// window go), is no news either.
int SayRefusedRequest(Display* display, XErrorEvent* event)
{
    const bool onWindow = event->error_code == BadWindow || event->error_code == BadDrawable;
    if (onWindow && X11NoteWindowGone(event->resourceid))
        return 0;
    if (display == gAsking)
        return 0; // the answer to NamesNoWindow's question, or about another client's window
    if (onWindow && NamesNoWindow(DisplayString(display), event->resourceid))
        return 0;
    if (X11AnyWindowGone() || FindGoneWindow(DisplayString(display)))
        return 0;
    char reason[128] = {};
    XGetErrorText(display, event->error_code, reason, sizeof reason);
    std::fprintf(stderr, "The display server refused a request (%d.%d): %s. The game goes on without it.\n",
                 event->request_code, event->minor_code, reason);
    return 0;
}

// The server closed the connection (another client had it cut, or the
// server ended). Xlib ends the process once this returns; the program ends
// here instead, with its files written, before SDL or the drawing library
// reads the closed connection's missing answers as answers (Mesa's GLX
// crashes on them).
int EndOnClosedConnection(Display*)
{
    PlatformEndOnLostDisplay();
}

// How often a wait of SDL's on a window looks whether the window is gone or
// the program is to end.
constexpr uint32_t kWatchMs = 50;

// Beside a call of SDL's that waits on its own connection for handle to be
// mapped (or unmapped), until stop() holds: lets SDL go, by sending it that
// news through post (a window of SDL's connection, so that the news reaches
// SDL whatever became of handle), once handle is gone or the program is to
// end. While SDL waits for handle to be mapped, also asks the display server
// to map it again every kMapAskAgainMs while it is not, and lets SDL go after
// kMapGiveUpMs, said on stderr. A connection of its own.
void WatchWait(const std::string& server, Window handle, Window post, bool mapping,
               const std::function<bool(uint32_t)>& stop)
{
    Display* own = nullptr;
    uint32_t waited = 0;
    bool release = false;
    while (!release && !stop(kWatchMs))
    {
        waited += kWatchMs;
        if (!own && !(own = XOpenDisplay(server.c_str())))
            continue;
        XWindowAttributes attributes{};
        release = XGetWindowAttributes(own, handle, &attributes) == 0 || PlatformIsEnding();
        if (release || !mapping || attributes.map_state != IsUnmapped || waited % kMapAskAgainMs != 0)
            continue;
        if (waited < kMapGiveUpMs)
        {
            XMapRaised(own, handle);
            XFlush(own);
            continue;
        }
        std::fprintf(stderr, "The window manager did not show the game's window in %u seconds; the game goes on "
                             "without it being shown.\n",
                     kMapGiveUpMs / 1000);
        release = true;
    }
    if (release && own)
    {
        XEvent event{};
        event.xany.type = mapping ? MapNotify : UnmapNotify;
        if (mapping)
        {
            event.xmap.event = handle;
            event.xmap.window = handle;
        }
        else
        {
            event.xunmap.event = handle;
            event.xunmap.window = handle;
        }
        XSendEvent(own, post, False, NoEventMask, &event);
        XFlush(own);
    }
    if (own)
        XCloseDisplay(own);
}

bool IsDisplayChange(const XEvent& raw)
{
    int eventBase = 0;
    int errorBase = 0;
    return raw.xany.display && XRRQueryExtension(raw.xany.display, &eventBase, &errorBase) &&
           (raw.type == eventBase + RRScreenChangeNotify || raw.type == eventBase + RRNotify);
}

#endif

// Runs call, one of SDL's that waits until window is mapped (mapping: it
// shows window) or unmapped (it hides or destroys window), with a watch
// beside it (WatchWait), so that the wait ends however the window system
// answers.
template <typename Call>
void WaitWatched(SDL_Window* window, bool mapping, Call call)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (window && X11Of(window, display, handle))
    {
        const Window post =
            XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly, nullptr, 0, nullptr);
        XFlush(display);
        std::mutex lock;
        std::condition_variable done;
        bool returned = false;
        std::thread watcher(WatchWait, std::string(DisplayString(display)), handle, post, mapping,
                            [&](uint32_t ms) {
                                std::unique_lock<std::mutex> held(lock);
                                return done.wait_for(held, std::chrono::milliseconds(ms), [&] { return returned; });
                            });
        call(window);
        {
            const std::lock_guard<std::mutex> held(lock);
            returned = true;
        }
        done.notify_one();
        watcher.join();
        XDestroyWindow(display, post);
        XFlush(display);
        return;
    }
#else
    (void)mapping;
#endif
    call(window);
}
} // namespace

#if defined(SDL_VIDEO_DRIVER_X11)
NAskingAboutOthers::NAskingAboutOthers(Display* display) : mBefore(gAsking)
{
    gAsking = display;
}

NAskingAboutOthers::~NAskingAboutOthers()
{
    gAsking = mBefore;
}

// Xlib's own, for every caller in the process: the programs export the name
// (velk_sdl_video's link option), so the drawing library's calls come here
// too. Mesa's software drawing asks for the size of the window it draws into
// each time it takes the window up again, and reads the answer's fields
// whether or not an answer came: on a window another client destroyed they
// hold what its stack held, and it makes a back buffer of that size, counted
// in 32 bits. It then clears gigabytes, or clears far past the few bytes it
// got, and the heap is corrupted. The window may be destroyed between any
// look the program takes at it and the drawing, so a refused request answers
// as a drawable of one pixel would, at the screen's origin; the caller still
// hears of the refusal.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y, unsigned int* width,
                               unsigned int* height, unsigned int* border, unsigned int* depth)
{
    using Query = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*, unsigned int*,
                             unsigned int*);
    static const Query xlib = reinterpret_cast<Query>(dlsym(RTLD_NEXT, "XGetGeometry"));
    const Status answered = xlib ? xlib(display, drawable, root, x, y, width, height, border, depth) : 0;
    if (answered == 0)
    {
        *root = DefaultRootWindow(display);
        *x = 0;
        *y = 0;
        *width = 1;
        *height = 1;
        *border = 0;
        *depth = static_cast<unsigned int>(DefaultDepth(display, DefaultScreen(display)));
    }
    return answered;
}
#endif

std::string PlatformSdlDriverOrder(const std::vector<std::string>& drivers, bool waylandSession)
{
    std::string order;
    for (const std::string& driver : drivers)
    {
        if (driver == "wayland" && !waylandSession)
            continue;
        order += (order.empty() ? "" : ",") + driver;
    }
    return order;
}

bool PlatformHasWaylandSession()
{
    if (IsSet("WAYLAND_DISPLAY"))
        return true;
    const char* folder = getenv("XDG_RUNTIME_DIR");
    struct stat info{};
    return folder && folder[0] == '/' && stat((std::string(folder) + "/wayland-0").c_str(), &info) == 0 &&
           S_ISSOCK(info.st_mode);
}

bool PlatformStartSdlVideo(uint32_t flags, std::string& error)
{
    const char* asked = getenv("SDL_VIDEODRIVER");
    const bool explicitDriver = asked && asked[0];
    const bool displayNamed = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    if (!explicitDriver)
    {
        std::vector<std::string> drivers;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
            drivers.emplace_back(SDL_GetVideoDriver(i));
        // Over an empty SDL_VIDEODRIVER too, which SDL would read as no order.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER,
                                PlatformSdlDriverOrder(drivers, PlatformHasWaylandSession()).c_str(),
                                SDL_HINT_OVERRIDE);
    }
    // The program's own handler takes the requests to end it; SDL's would
    // put them on the event queue, where a pump during start-up may drop them.
    if (PlatformCatchesQuitSignals())
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
#if defined(SDL_VIDEO_DRIVER_X11)
    // Before SDL's start, so that SDL's own handler passes refusals on to
    // it, and puts it back as SDL ends: the last requests on a destroyed
    // window are answered only as SDL closes the display.
    XSetErrorHandler(&SayRefusedRequest);
#endif
    bool started = SDL_InitSubSystem(SDL_INIT_VIDEO | flags) == 0;
    const auto reached = [&] {
        return started && (explicitDriver || OnDisplayServer(SDL_GetCurrentVideoDriver()));
    };
    for (int retry = 0; displayNamed && !reached() && retry < kDisplayRetries; ++retry)
    {
        if (started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO | flags);
        SDL_Delay(kRetryPauseMs);
        started = SDL_InitSubSystem(SDL_INIT_VIDEO | flags) == 0;
    }
    if (!started)
    {
        error = std::string("video: ") + SDL_GetError();
        if (explicitDriver)
            error += std::string(" (SDL_VIDEODRIVER asks for \"") + asked + "\")";
        return false;
    }
    // The raw events carry the display server's key times (NSdlKeyTimes).
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    const char* driver = SDL_GetCurrentVideoDriver();
#if defined(SDL_VIDEO_DRIVER_X11)
    if (driver && strcmp(driver, "x11") == 0)
    {
        PlatformSdlCoalesceEvents();
        XSetErrorHandler(&SayRefusedRequest);
        // In place of Xlib's own, which ends the process at once.
        XSetIOErrorHandler(&EndOnClosedConnection);
        // A write on a connection the server has just closed would raise
        // SIGPIPE, which ends the process there, its files unwritten:
        // ignored, the write fails and Xlib calls the handler above.
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, nullptr);
        // No window of this start's exists yet.
        PlatformSdlForgetWatchedWindows();
    }
#endif
    if (explicitDriver || OnDisplayServer(driver))
        return true;
    const std::string name = driver ? driver : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO | flags);
    error = "video: no display server answered (X11 through DISPLAY, Wayland through WAYLAND_DISPLAY), and on SDL's \"" +
            name + "\" driver the game would show nowhere; set SDL_VIDEODRIVER=" + name + " to run on it all the same";
    return false;
}

std::string PlatformSdlVideoDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

void PlatformSdlCheckConnection()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = X11WatchedDisplay();
    // A look at the socket, which the server has hung up: no request, and
    // nothing read that Xlib or xcb are still to read.
    pollfd connection{display ? ConnectionNumber(display) : -1, POLLRDHUP, 0};
    if (display && poll(&connection, 1, 0) > 0 && (connection.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0)
        PlatformEndOnLostDisplay();
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace
{
// Whether the display server answers RandR's questions on screen resources
// (1.3 on); asked once for each connection.
bool HasCurrentResources(Display* display)
{
    static Display* asked = nullptr;
    static bool has = false;
    if (display != asked)
    {
        int eventBase = 0;
        int errorBase = 0;
        int major = 0;
        int minor = 0;
        has = XRRQueryExtension(display, &eventBase, &errorBase) && XRRQueryVersion(display, &major, &minor) &&
              (major > 1 || (major == 1 && minor >= 3));
        asked = display;
    }
    return has;
}

// The rectangle of the active CRTC at x, y of display's screen, as the
// server has it now; false when none is there.
bool CrtcAt(Display* display, int x, int y, SDL_Rect& out)
{
    if (!HasCurrentResources(display))
        return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources)
        return false;
    bool found = false;
    for (int i = 0; i < resources->ncrtc && !found; ++i)
    {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
        if (crtc && crtc->mode != None && crtc->x == x && crtc->y == y && crtc->width > 0 && crtc->height > 0)
        {
            out = SDL_Rect{crtc->x, crtc->y, static_cast<int>(crtc->width), static_cast<int>(crtc->height)};
            found = true;
        }
        if (crtc)
            XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return found;
}
} // namespace
#endif

bool PlatformSdlDisplayBounds(int display, SDL_Rect& out)
{
    if (SDL_GetDisplayBounds(display, &out) != 0)
        return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    // SDL's connection, as its windows told it: the display server is asked
    // on it, from the main thread, as SDL asks.
    Display* x11 = X11WatchedDisplay();
    SDL_Rect now{};
    if (x11 && PlatformSdlVideoDriver() == "x11" && CrtcAt(x11, out.x, out.y, now))
        out = now;
#endif
    return true;
}

bool PlatformSdlDisplayChanged(const SDL_Event& event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const XEvent* raw = RawX11Event(event);
    return raw && IsDisplayChange(*raw);
#else
    (void)event;
    return false;
#endif
}

bool PlatformSdlReadsRawEvent(const SDL_Event& event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const XEvent* raw = RawX11Event(event);
    return raw && (raw->type == KeyPress || raw->type == KeyRelease || raw->type == DestroyNotify ||
                   (raw->type == FocusOut && raw->xfocus.mode == NotifyGrab) || IsDisplayChange(*raw));
#else
    (void)event;
    return false;
#endif
}

void NSdlAltF4Close::Note(const SDL_Event& event)
{
    switch (event.type)
    {
    case SDL_KEYDOWN:
        if (event.key.repeat == 0)
        {
            const SDL_Scancode key = event.key.keysym.scancode;
            mAltDown = mAltDown || key == SDL_SCANCODE_LALT || key == SDL_SCANCODE_RALT;
            mTaken = false;
        }
        break;
    case SDL_KEYUP:
        if (event.key.keysym.scancode == SDL_SCANCODE_LALT || event.key.keysym.scancode == SDL_SCANCODE_RALT)
            mAltDown = false;
        break;
    case SDL_MOUSEBUTTONDOWN:
        mTaken = false;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            mTaken = false;
        break;
    default:
#if defined(SDL_VIDEO_DRIVER_X11)
        if (const XEvent* raw = RawX11Event(event);
            raw && raw->type == FocusOut && raw->xfocus.mode == NotifyGrab && mAltDown)
            mTaken = true;
#endif
        break;
    }
}

bool PlatformSdlWindowNewsWaits(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!window || !X11Of(window, display, handle) || XEventsQueued(display, QueuedAfterReading) == 0)
        return false;
    struct Sought
    {
        Window handle;
        bool found;
    } sought{handle, false};
    XEvent event;
    XCheckIfEvent(
        display, &event,
        [](Display*, XEvent* queued, XPointer arg) {
            Sought& wanted = *reinterpret_cast<Sought*>(arg);
            const int type = queued->type;
            wanted.found = wanted.found || ((type == ConfigureNotify || type == ReparentNotify || type == MapNotify ||
                                             type == UnmapNotify) &&
                                            queued->xany.window == wanted.handle);
            return False;
        },
        reinterpret_cast<XPointer>(&sought));
    return sought.found;
#else
    (void)window;
    return false;
#endif
}

void PlatformSdlTakeKeysInOrder(SDL_Window* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    XWindowAttributes attributes{};
    if (window && X11Of(window, display, handle) && XGetWindowAttributes(display, handle, &attributes) != 0)
        XSelectInput(display, handle, attributes.your_event_mask & ~KeymapStateMask);
#else
    (void)window;
#endif
}

void PlatformSdlDestroyWindow(SDL_Window* window)
{
    if (!window)
        return;
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (X11Of(window, display, handle))
    {
        const bool gone = PlatformSdlAskWindowGone(window);
        X11EndWatch(window, gone);
        if (!gone)
        {
            // SDL hides a window it takes for shown before destroying it, and
            // waits for the server to say so: another client may destroy it
            // first.
            WaitWatched(window, false, SDL_DestroyWindow);
            return;
        }
        // A window that no longer exists is never unmapped: this says it.
        XEvent unmapped{};
        unmapped.xunmap.type = UnmapNotify;
        unmapped.xunmap.display = display;
        unmapped.xunmap.event = handle;
        unmapped.xunmap.window = handle;
        XPutBackEvent(display, &unmapped);
    }
#endif
    SDL_DestroyWindow(window);
}

bool PlatformSdlAskWindowGone(SDL_Window* window)
{
    if (PlatformSdlWindowGone(window))
        return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    // Asked of the display server itself: the news of the window's end may
    // still wait unread.
    Display* display = nullptr;
    Window handle = 0;
    XWindowAttributes attributes{};
    NShownWindow shown;
    if (!PlatformSdlShown(window, shown) || !X11Of(window, display, handle) ||
        XGetWindowAttributes(display, handle, &attributes) != 0)
        return false;
    X11NoteWindowGone(handle);
    return true;
#else
    return false;
#endif
}

void PlatformSdlShowWindow(SDL_Window* window)
{
    WaitWatched(window, true, SDL_ShowWindow);
}

void PlatformSdlRestoreWindow(SDL_Window* window)
{
    WaitWatched(window, true, SDL_RestoreWindow);
}

void PlatformSdlHideWindow(SDL_Window* window)
{
    if (!PlatformSdlWindowGone(window))
        WaitWatched(window, false, SDL_HideWindow);
}

void PlatformSdlSetWindowBordered(SDL_Window* window, bool bordered)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (window && X11Of(window, display, handle))
    {
        if (PlatformSdlWindowGone(window))
            return;
        // The Motif hints that window managers read the frame from: their
        // decorations field (flag bit 1), all or none.
        const Atom hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
        const long values[5] = {1L << 1, 0, bordered ? 1 : 0, 0, 0};
        XChangeProperty(display, handle, hints, hints, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(values), 5);
        XFlush(display);
        return;
    }
#endif
    SDL_SetWindowBordered(window, bordered ? SDL_TRUE : SDL_FALSE);
}
