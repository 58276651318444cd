/*
 * Pairs each raw X11 key event's server time with the key event that follows it.
 */
#include "platform/sdl/PlatformSdlKeyTimes.h"

#include "platform/sdl/PlatformSdlX11.h"

void NSdlKeyTimes::Note(const SDL_Event& event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    const XEvent* raw = RawX11Event(event);
    if (!raw || (raw->type != KeyPress && raw->type != KeyRelease))
        return;
    // X's times are milliseconds that wrap at 32 bits, as SDL's do.
    mServerTime = static_cast<uint32_t>(raw->xkey.time);
    mFresh = true;
#else
    (void)event;
#endif
}

uint32_t NSdlKeyTimes::TimeOf(const SDL_KeyboardEvent& key)
{
    if (!mFresh)
        return key.timestamp;
    // Each noted time serves one key event, so a later one cannot take a stale time.
    mFresh = false;
    return mServerTime;
}
