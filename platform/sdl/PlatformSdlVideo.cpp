#include "platform/sdl/PlatformSdlVideo.h"

#include "platform/Platform.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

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

bool PlatformStartSdlVideo(uint32_t flags, std::string& error)
{
    const char* asked = getenv("SDL_VIDEODRIVER");
    const bool explicitDriver = asked && asked[0];
    const bool displayNamed = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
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
    SDL_GetWindowSize(window, &width, &height);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) != 0)
    {
        width = attributes.width;
        height = attributes.height;
    }
#endif
}
