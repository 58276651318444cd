#include "platform/sdl/PlatformSdlVideo.h"

#include "platform/Platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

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
// Xlib's own handler ends the program on any request the display server
// refuses. SDL makes requests that can be refused while the game itself is
// sound: the pointer barriers that hold the cursor in a window partly off
// the screen, for one. Such a refusal is said and the game goes on without
// what was asked.
int SayRefusedRequest(Display* display, XErrorEvent* event)
{
    char reason[128] = {};
    XGetErrorText(display, event->error_code, reason, sizeof reason);
    std::fprintf(stderr, "The display server refused a request (%d.%d): %s. The game goes on without it.\n",
                 event->request_code, event->minor_code, reason);
    return 0;
}
#endif
} // namespace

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
        XSetErrorHandler(&SayRefusedRequest);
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

void PlatformSdlWindowSize(SDL_Window* window, int& width, int& height)
{
    int x = 0;
    int y = 0;
    PlatformSdlWindowRect(window, x, y, width, height);
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace
{
bool X11Of(SDL_Window* window, Display*& display, Window& handle)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    handle = info.info.x11.window;
    return true;
}

// The window a property of type WINDOW on owner names; 0 without one.
Window WindowProperty(Display* display, Window owner, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    if (XGetWindowProperty(display, owner, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_WINDOW && format == 32 && count == 1)
        named = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return named;
}

bool ListsAtom(Display* display, Window owner, Atom property, Atom wanted)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    if (XGetWindowProperty(display, owner, property, 0, 4096, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && format == 32)
    {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !listed; ++i)
            listed = atoms[i] == wanted;
    }
    if (data)
        XFree(data);
    return listed;
}
} // namespace
#endif

bool PlatformSdlWindowManagerFullscreens(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return false;
    if (info.subsystem == SDL_SYSWM_WAYLAND)
        return true;
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Of(window, display, handle))
        return false;
    const Window root = DefaultRootWindow(display);
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    // A window manager names a window of its own on the root window, and
    // that window names itself: a name left by one that ended names nothing.
    const Window manager = WindowProperty(display, root, check);
    if (manager == 0 || WindowProperty(display, manager, check) != manager)
        return false;
    return ListsAtom(display, root, XInternAtom(display, "_NET_SUPPORTED", False),
                     XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
#else
    return false;
#endif
}

void PlatformSdlWindowRect(SDL_Window* window, int& x, int& y, int& width, int& height)
{
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &width, &height);
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Of(window, display, handle))
        return;
    XWindowAttributes attributes{};
    Window child = 0;
    if (XGetWindowAttributes(display, handle, &attributes) == 0)
        return;
    width = attributes.width;
    height = attributes.height;
    XTranslateCoordinates(display, handle, DefaultRootWindow(display), 0, 0, &x, &y, &child);
#endif
}

bool PlatformSdlAwaitWindowRect(SDL_Window* window, int x, int y, int width, int height, bool withPlace,
                                uint32_t timeoutMs)
{
    const Uint64 start = SDL_GetTicks64();
    for (;;)
    {
        int atX = 0;
        int atY = 0;
        int atWidth = 0;
        int atHeight = 0;
        PlatformSdlWindowRect(window, atX, atY, atWidth, atHeight);
        if (atWidth == width && atHeight == height && (!withPlace || (atX == x && atY == y)))
            return true;
        if (SDL_GetTicks64() - start >= timeoutMs)
            return false;
        SDL_Delay(5);
    }
}
