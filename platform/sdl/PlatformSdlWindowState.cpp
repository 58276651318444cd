#include "platform/sdl/PlatformSdlWindowState.h"

#include "platform/sdl/PlatformSdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
// A window as SDL last heard of it: where no display server's news is kept
// for it. False: nothing of the server's.
bool ShownBySdl(SDL_Window* window, NShownWindow& out)
{
    out = NShownWindow{};
    if (!window)
        return false;
    SDL_GetWindowPosition(window, &out.x, &out.y);
    SDL_GetWindowSize(window, &out.width, &out.height);
    const Uint32 flags = SDL_GetWindowFlags(window);
    out.mapped = (flags & SDL_WINDOW_SHOWN) != 0;
    out.fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    return false;
}
} // namespace

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
// Last: it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace
{
// The kinds of news SDL answers with a question of its own to the server
// (it reads the keyboard as a window gains the focus, a window's state or
// frame, where a window that moved within its frame stands): each reaches
// SDL this many times a read, and its last once more as the read ends.
enum HeldKind
{
    kFocus,
    kPointer,
    kConfigure,
    kFullscreenState,
    kFrameExtents,
    kOtherProperty,
    kHeldKinds,
};
constexpr int kPassedPerRead = 8;

struct WatchedWindow
{
    SDL_Window* sdl = nullptr;
    uint32_t id = 0;    // SDL's id
    Window handle = 0;  // the X11 window
    bool gone = false;  // destroyed by another client
    bool ended = false; // destroyed by the program itself (sdl is then null)
    NShownWindow shown;
    int extents[4] = {}; // _NET_FRAME_EXTENTS: left, right, top, bottom
    bool framed = false; // the manager says it drew a frame (extents)
    // What news said changed without telling, to be asked as the read ends.
    bool placeDue = false;
    bool stateDue = false;
    bool extentsDue = false;
    // The window the manager's answers are asked on (PlatformSdlAskManager),
    // made a pixel wide, and the widths asked and last seen.
    Window probe = 0;
    unsigned int probeAsked = 1;
    unsigned int probeSeen = 1;
    int passed[kHeldKinds] = {};
    bool held[kHeldKinds] = {};
    XEvent last[kHeldKinds] = {};
};

// What the display's news told of its window manager.
struct DisplayNews
{
    Display* display = nullptr; // SDL's connection, as the first watched window told it
    Window root = 0;
    Atom wmState = None;
    Atom fullscreenState = None;
    Atom frameExtents = None;
    Atom check = None;
    Atom supported = None;
    Atom managerSelection = None;
    int fixesEvents = -1; // XFixes' first event, -1 without the extension
    NManagerIdentity manager;
    uint32_t managerChanges = 0;
    bool managerDue = false;
    bool fullscreens = false; // _NET_SUPPORTED lists _NET_WM_STATE_FULLSCREEN
    Window watchedCheck = 0;  // the named window whose end is selected
};

// Xlib's converters of the news taken in on a connection, called first. Kept
// for every connection hooked: a connection's own stay while it is open.
using Converter = Bool (*)(Display*, XEvent*, xEvent*);
struct Converters
{
    Display* display = nullptr;
    Converter previous[128] = {};
};

// Guards the windows and the display's news: the error handler reads them
// from inside Xlib, and the news is taken in there. Never held over a request.
std::mutex gLock;
std::vector<WatchedWindow> gWatched;
DisplayNews gNews;
std::vector<Converters> gConverters;

WatchedWindow* ByHandle(Window handle)
{
    for (WatchedWindow& watched : gWatched)
    {
        if (watched.handle == handle)
            return &watched;
    }
    return nullptr;
}

WatchedWindow* BySdl(SDL_Window* window)
{
    for (WatchedWindow& watched : gWatched)
    {
        if (window && watched.sdl == window)
            return &watched;
    }
    return nullptr;
}

WatchedWindow* ByProbe(Window probe)
{
    for (WatchedWindow& watched : gWatched)
    {
        if (probe != 0 && watched.probe == probe)
            return &watched;
    }
    return nullptr;
}

// Whether event reaches SDL now; held back past the read's share of its kind.
bool Share(WatchedWindow& window, HeldKind kind, const XEvent& event)
{
    if (window.passed[kind] < kPassedPerRead)
    {
        ++window.passed[kind];
        window.held[kind] = false; // news held before it is older
        return true;
    }
    window.last[kind] = event;
    window.held[kind] = true;
    return false;
}

// Notes what event tells; false when it is not to be queued for SDL. Held
// under gLock, inside Xlib: asks nothing.
bool Note(const XEvent& event)
{
    if (event.type == gNews.fixesEvents + XFixesSelectionNotify)
    {
        if (reinterpret_cast<const XFixesSelectionNotifyEvent&>(event).selection == gNews.managerSelection)
            gNews.managerDue = true;
        return true;
    }
    switch (event.type)
    {
    case ConfigureNotify:
    {
        const XConfigureEvent& configure = event.xconfigure;
        if (WatchedWindow* owner = ByProbe(configure.window))
        {
            owner->probeSeen = static_cast<unsigned int>(configure.width);
            return false;
        }
        WatchedWindow* window = ByHandle(configure.window);
        if (!window || window->gone || window->ended)
            return true;
        // The server's own news tells the size; its place is within the
        // parent, and a window manager tells a move of its frame by news of
        // its own, as any other client may: where it stands is asked.
        if (!configure.send_event)
        {
            window->shown.width = configure.width;
            window->shown.height = configure.height;
        }
        window->placeDue = true;
        return Share(*window, kConfigure, event);
    }
    case PropertyNotify:
    {
        const XPropertyEvent& property = event.xproperty;
        if (property.window == gNews.root)
        {
            if (property.atom == gNews.check || property.atom == gNews.supported)
                gNews.managerDue = true;
            return true;
        }
        WatchedWindow* window = ByHandle(property.window);
        if (!window || window->gone || window->ended)
            return true;
        if (property.atom == gNews.wmState)
        {
            window->stateDue = true;
            return Share(*window, kFullscreenState, event);
        }
        if (property.atom == gNews.frameExtents)
        {
            window->extentsDue = true;
            return Share(*window, kFrameExtents, event);
        }
        return Share(*window, kOtherProperty, event);
    }
    case FocusIn:
    case FocusOut:
    case EnterNotify:
    case LeaveNotify:
    {
        WatchedWindow* window = ByHandle(event.xany.window);
        if (!window || window->gone || window->ended)
            return true;
        const bool focus = event.type == FocusIn || event.type == FocusOut;
        return Share(*window, focus ? kFocus : kPointer, event);
    }
    case MapNotify:
    case UnmapNotify:
    case ReparentNotify:
    {
        const Window handle = event.type == MapNotify     ? event.xmap.window
                              : event.type == UnmapNotify ? event.xunmap.window
                                                          : event.xreparent.window;
        if (WatchedWindow* window = ByHandle(handle))
        {
            if (event.type != ReparentNotify)
                window->shown.mapped = event.type == MapNotify;
            window->placeDue = true;
        }
        return true;
    }
    case DestroyNotify:
    {
        const Window handle = event.xdestroywindow.window;
        if (WatchedWindow* window = ByHandle(handle))
            window->gone = window->gone || !window->ended;
        if (handle != 0 && handle == gNews.watchedCheck)
            gNews.managerDue = true;
        return true;
    }
    default:
        return true;
    }
}

Bool TakeNews(Display* display, XEvent* event, xEvent* wire)
{
    const int type = wire->u.u.type & 0x7F;
    Converter previous = nullptr;
    {
        const std::lock_guard<std::mutex> lock(gLock);
        for (const Converters& hooked : gConverters)
        {
            if (hooked.display == display)
                previous = hooked.previous[type];
        }
    }
    if (!previous || !previous(display, event, wire))
        return False;
    const std::lock_guard<std::mutex> lock(gLock);
    if (display != gNews.display)
        return True;
    return Note(*event) ? True : False;
}

// Reads who manages display's windows and whether it makes one fullscreen,
// selecting the end of the window it names itself by; asks the server.
void ReadManager(Display* display)
{
    const NManagerIdentity manager = ManagerOf(display);
    const bool fullscreens =
        manager.mNamed != 0 && ListsAtom(display, gNews.root, gNews.supported, gNews.fullscreenState);
    Window select = 0;
    {
        const std::lock_guard<std::mutex> lock(gLock);
        if (!(manager == gNews.manager))
            ++gNews.managerChanges;
        gNews.manager = manager;
        gNews.fullscreens = fullscreens;
        if (manager.mNamed != gNews.watchedCheck)
            select = gNews.watchedCheck = manager.mNamed;
    }
    if (select != 0)
    {
        // The window is the manager's, and may go as it is asked about.
        const NAskingAboutOthers others(display);
        XSelectInput(display, select, StructureNotifyMask);
    }
}

// Takes in display's news from now on; asks the server what it holds now.
void StartNews(Display* display)
{
    const int screen = DefaultScreen(display);
    char selection[16];
    snprintf(selection, sizeof selection, "WM_S%d", screen);
    const char* names[] = {"_NET_WM_STATE",    "_NET_WM_STATE_FULLSCREEN", "_NET_FRAME_EXTENTS",
                           "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", selection};
    Atom atoms[6] = {};
    XInternAtoms(display, const_cast<char**>(names), 6, False, atoms);
    int fixesEvents = 0;
    int fixesErrors = 0;
    const bool fixes = XFixesQueryExtension(display, &fixesEvents, &fixesErrors);
    {
        const std::lock_guard<std::mutex> lock(gLock);
        gNews = DisplayNews{};
        gNews.display = display;
        gNews.root = RootWindow(display, screen);
        gNews.wmState = atoms[0];
        gNews.fullscreenState = atoms[1];
        gNews.frameExtents = atoms[2];
        gNews.check = atoms[3];
        gNews.supported = atoms[4];
        gNews.managerSelection = atoms[5];
        gNews.fixesEvents = fixes ? fixesEvents : -1;
    }
    // The root's properties are SDL's news too: selected already.
    if (fixes)
        XFixesSelectSelectionInput(display, gNews.root, gNews.managerSelection,
                                   XFixesSetSelectionOwnerNotifyMask | XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    const int types[] = {FocusIn,     FocusOut,    EnterNotify,    LeaveNotify,   ConfigureNotify, PropertyNotify,
                         MapNotify,   UnmapNotify, ReparentNotify, DestroyNotify, fixes ? fixesEvents : -1};
    Converters hooked;
    hooked.display = display;
    for (const int type : types)
    {
        if (type >= 0 && type < 128)
            hooked.previous[type] = XESetWireToEvent(display, type, &TakeNews);
    }
    {
        // A connection at the address of one closed before is another.
        const std::lock_guard<std::mutex> lock(gLock);
        std::erase_if(gConverters, [display](const Converters& old) { return old.display == display; });
        gConverters.push_back(hooked);
    }
    ReadManager(display);
}

// Reads window's fullscreen state (true when the manager shows it so).
bool ReadFullscreenState(Display* display, Window window)
{
    return ListsAtom(display, window, gNews.wmState, gNews.fullscreenState);
}

// Reads the frame window's manager says it drew; false without one.
bool ReadFrameExtents(Display* display, Window window, int (&extents)[4])
{
    bool told = false;
    ReadProperty(display, window, gNews.frameExtents, XA_CARDINAL, 4,
                 [&](unsigned long count, const unsigned long* items) {
                     told = count == 4;
                     for (unsigned long i = 0; told && i < 4; ++i)
                         extents[i] = static_cast<int>(items[i]);
                 });
    return told;
}

// What one window's due news asks of the server.
struct Due
{
    Window handle = 0;
    bool place = false;
    bool state = false;
    bool extents = false;
};
} // namespace

void PlatformSdlWatchWindow(SDL_Window* window)
{
    Display* display = nullptr;
    Window handle = 0;
    if (!window || !X11Of(window, display, handle))
        return;
    bool start = false;
    {
        const std::lock_guard<std::mutex> lock(gLock);
        if (ByHandle(handle))
            return;
        start = gNews.display != display;
    }
    if (start)
        StartNews(display);
    // Input and output: a manager may answer with a border width, which the
    // server refuses on an input-only window (wlroots' Xwayland managers).
    XSetWindowAttributes attributes{};
    const Window probe = XCreateWindow(display, DefaultRootWindow(display), -100, -100, 1, 1, 0, CopyFromParent,
                                       InputOutput, CopyFromParent, 0, &attributes);
    XSelectInput(display, probe, StructureNotifyMask);
    WatchedWindow watched;
    watched.sdl = window;
    watched.id = SDL_GetWindowID(window);
    watched.handle = handle;
    watched.probe = probe;
    {
        // Registered before the questions: news that comes with their
        // answers is the window's from now on.
        const std::lock_guard<std::mutex> lock(gLock);
        gWatched.push_back(watched);
    }
    XWindowAttributes now{};
    Window child = 0;
    int x = 0;
    int y = 0;
    const bool there = XGetWindowAttributes(display, handle, &now) != 0 &&
                       XTranslateCoordinates(display, handle, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    const bool fullscreen = there && ReadFullscreenState(display, handle);
    int extents[4] = {};
    const bool framed = there && ReadFrameExtents(display, handle, extents);
    const std::lock_guard<std::mutex> lock(gLock);
    WatchedWindow* entry = ByHandle(handle);
    if (!entry || !there)
        return;
    entry->shown = NShownWindow{x, y, now.width, now.height, now.map_state != IsUnmapped, fullscreen};
    entry->framed = framed;
    std::copy(extents, extents + 4, entry->extents);
}

bool PlatformSdlShown(SDL_Window* window, NShownWindow& out)
{
    {
        const std::lock_guard<std::mutex> lock(gLock);
        if (const WatchedWindow* watched = BySdl(window))
        {
            out = watched->shown;
            return true;
        }
    }
    return ShownBySdl(window, out);
}

bool PlatformSdlFrameExtents(SDL_Window* window, int (&extents)[4])
{
    const std::lock_guard<std::mutex> lock(gLock);
    const WatchedWindow* watched = BySdl(window);
    if (!watched || !watched->framed)
        return false;
    std::copy(watched->extents, watched->extents + 4, extents);
    return true;
}

bool PlatformSdlWindowGone(SDL_Window* window)
{
    const std::lock_guard<std::mutex> lock(gLock);
    const WatchedWindow* watched = BySdl(window);
    return watched && watched->gone;
}

uint32_t PlatformSdlDestroyedWindow(const SDL_Event& event)
{
    const XEvent* raw = RawX11Event(event);
    if (!raw || raw->type != DestroyNotify)
        return 0;
    const std::lock_guard<std::mutex> lock(gLock);
    WatchedWindow* watched = ByHandle(raw->xdestroywindow.window);
    if (!watched || watched->ended)
        return 0;
    watched->gone = true;
    return watched->id;
}

NManagerIdentity PlatformSdlManager(SDL_Window* window, uint32_t& changes)
{
    Display* display = nullptr;
    Window handle = 0;
    const bool x11 = X11Of(window, display, handle);
    const std::lock_guard<std::mutex> lock(gLock);
    changes = x11 && display == gNews.display ? gNews.managerChanges : 0;
    return x11 && display == gNews.display ? gNews.manager : NManagerIdentity{};
}

bool X11ManagerFullscreens(Display* display)
{
    const std::lock_guard<std::mutex> lock(gLock);
    return display == gNews.display && gNews.fullscreens;
}

void PlatformSdlAskManager(SDL_Window* window)
{
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Of(window, display, handle))
        return;
    Window probe = 0;
    unsigned int width = 1;
    {
        const std::lock_guard<std::mutex> lock(gLock);
        WatchedWindow* watched = BySdl(window);
        if (!watched || watched->probe == 0)
            return;
        probe = watched->probe;
        width = watched->probeAsked = watched->probeAsked % 4000 + 1;
    }
    XResizeWindow(display, probe, width, 1);
    XFlush(display);
}

bool PlatformSdlManagerAnswered(SDL_Window* window)
{
    const std::lock_guard<std::mutex> lock(gLock);
    const WatchedWindow* watched = BySdl(window);
    return !watched || watched->probe == 0 || watched->probeSeen == watched->probeAsked;
}

void PlatformSdlBeginRead()
{
    Display* display = nullptr;
    bool waiting = false;
    {
        const std::lock_guard<std::mutex> lock(gLock);
        display = gNews.display;
        for (WatchedWindow& watched : gWatched)
        {
            std::fill(std::begin(watched.passed), std::end(watched.passed), 0);
            waiting = waiting || (!watched.gone && watched.probe != 0 && watched.probeSeen != watched.probeAsked);
        }
    }
    if (display && waiting)
        XSync(display, False);
}

void PlatformSdlCatchUp()
{
    Display* display = X11WatchedDisplay();
    if (!display)
        return;
    XSync(display, False);
    PlatformSdlEndRead();
}

bool PlatformSdlHandBackHeldNews()
{
    Display* display = nullptr;
    XEvent handed[8 * kHeldKinds];
    int count = 0;
    {
        const std::lock_guard<std::mutex> lock(gLock);
        display = gNews.display;
        for (WatchedWindow& watched : gWatched)
        {
            for (int kind = 0; kind < kHeldKinds; ++kind)
            {
                if (!watched.held[kind])
                    continue;
                watched.held[kind] = false;
                if (display && !watched.gone && !watched.ended && count < static_cast<int>(std::size(handed)))
                    handed[count++] = watched.last[kind];
            }
        }
    }
    // Queued as they are, past the converters, each before the ones put back
    // before it: the oldest (by the request the server had done as it told
    // it) goes last, so that SDL takes them in as they came.
    std::sort(handed, handed + count,
              [](const XEvent& a, const XEvent& b) { return a.xany.serial < b.xany.serial; });
    for (int i = count - 1; i >= 0; --i)
        XPutBackEvent(display, &handed[i]);
    return count > 0;
}

void PlatformSdlEndRead()
{
    Display* display = nullptr;
    bool manager = false;
    // Gathered first: the questions below take in news themselves.
    Due due[8];
    int count = 0;
    {
        const std::lock_guard<std::mutex> lock(gLock);
        display = gNews.display;
        manager = gNews.managerDue;
        gNews.managerDue = false;
        for (WatchedWindow& watched : gWatched)
        {
            const bool any = watched.placeDue || watched.stateDue || watched.extentsDue;
            if (!any || watched.gone || watched.ended || count == static_cast<int>(std::size(due)))
                continue;
            due[count++] = Due{watched.handle, watched.placeDue, watched.stateDue, watched.extentsDue};
            watched.placeDue = watched.stateDue = watched.extentsDue = false;
        }
    }
    if (!display)
        return;
    if (manager)
        ReadManager(display);
    for (int i = 0; i < count; ++i)
    {
        const Due& asked = due[i];
        int x = 0;
        int y = 0;
        Window child = 0;
        const bool placed = asked.place && XTranslateCoordinates(display, asked.handle, DefaultRootWindow(display),
                                                                 0, 0, &x, &y, &child);
        const bool fullscreen = asked.state && ReadFullscreenState(display, asked.handle);
        int extents[4] = {};
        const bool framed = asked.extents && ReadFrameExtents(display, asked.handle, extents);
        const std::lock_guard<std::mutex> lock(gLock);
        WatchedWindow* watched = ByHandle(asked.handle);
        if (!watched || watched->gone)
            continue;
        if (placed)
        {
            watched->shown.x = x;
            watched->shown.y = y;
        }
        if (asked.state)
            watched->shown.fullscreen = fullscreen;
        if (asked.extents)
        {
            watched->framed = framed;
            std::copy(extents, extents + 4, watched->extents);
        }
    }
}

void PlatformSdlForgetWatchedWindows()
{
    const std::lock_guard<std::mutex> lock(gLock);
    gWatched.clear();
    gNews = DisplayNews{};
}

bool X11NoteWindowGone(unsigned long handle)
{
    const std::lock_guard<std::mutex> lock(gLock);
    WatchedWindow* watched = ByHandle(handle);
    if (watched)
        watched->gone = watched->gone || !watched->ended;
    return watched != nullptr;
}

bool X11AnyWindowGone()
{
    const std::lock_guard<std::mutex> lock(gLock);
    return std::any_of(gWatched.begin(), gWatched.end(),
                       [](const WatchedWindow& watched) { return watched.gone && !watched.ended; });
}

std::vector<unsigned long> X11WindowsNotKnownGone()
{
    std::vector<unsigned long> handles;
    const std::lock_guard<std::mutex> lock(gLock);
    for (const WatchedWindow& watched : gWatched)
    {
        if (!watched.gone)
            handles.push_back(watched.handle);
    }
    return handles;
}

Display* X11WatchedDisplay()
{
    const std::lock_guard<std::mutex> lock(gLock);
    return gNews.display;
}

void X11EndWatch(SDL_Window* window, bool gone)
{
    Display* display = nullptr;
    Window probe = 0;
    {
        const std::lock_guard<std::mutex> lock(gLock);
        WatchedWindow* watched = BySdl(window);
        if (!watched)
            return;
        display = gNews.display;
        probe = watched->probe;
        // Its number stays that of a destroyed window, whoever destroys it:
        // the server's news of its end is no close by another, and SDL may
        // yet read what the server said of it before.
        const Window handle = watched->handle;
        *watched = WatchedWindow{};
        watched->handle = handle;
        watched->gone = true;
        watched->ended = !gone;
    }
    if (display && probe != 0)
        XDestroyWindow(display, probe);
}

#else

void PlatformSdlWatchWindow(SDL_Window*) {}

bool PlatformSdlShown(SDL_Window* window, NShownWindow& out)
{
    return ShownBySdl(window, out);
}

bool PlatformSdlFrameExtents(SDL_Window*, int (&)[4])
{
    return false;
}

bool PlatformSdlWindowGone(SDL_Window*)
{
    return false;
}

uint32_t PlatformSdlDestroyedWindow(const SDL_Event&)
{
    return 0;
}

NManagerIdentity PlatformSdlManager(SDL_Window*, uint32_t& changes)
{
    changes = 0;
    return NManagerIdentity{};
}

void PlatformSdlAskManager(SDL_Window*) {}

bool PlatformSdlManagerAnswered(SDL_Window*)
{
    return true;
}

void PlatformSdlBeginRead() {}

bool PlatformSdlHandBackHeldNews()
{
    return false;
}

void PlatformSdlEndRead() {}

void PlatformSdlForgetWatchedWindows() {}

void PlatformSdlCatchUp() {}
#endif

void PlatformSdlWindowRect(SDL_Window* window, int& x, int& y, int& width, int& height)
{
    NShownWindow shown;
    PlatformSdlShown(window, shown);
    x = shown.x;
    y = shown.y;
    width = shown.width;
    height = shown.height;
}

void PlatformSdlWindowSize(SDL_Window* window, int& width, int& height)
{
    int x = 0;
    int y = 0;
    PlatformSdlWindowRect(window, x, y, width, height);
}
