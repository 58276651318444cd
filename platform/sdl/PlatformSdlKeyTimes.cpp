#include "platform/sdl/PlatformSdlKeyTimes.h"

#include <SDL.h>
#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

void NSdlKeyTimes::Note(const SDL_Event& event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    const XEvent& raw = event.syswm.msg->msg.x11.event;
    if (raw.type != KeyPress && raw.type != KeyRelease)
        return;
    // X's times are milliseconds that wrap at 32 bits, as SDL's do.
    mServerTime = static_cast<uint32_t>(raw.xkey.time);
    mFresh = true;
#else
    (void)event;
#endif
}

uint32_t NSdlKeyTimes::TimeOf(const SDL_KeyboardEvent& key)
{
    if (!mFresh)
        return key.timestamp;
    mFresh = false;
    return mServerTime;
}
