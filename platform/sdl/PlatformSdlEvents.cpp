/*
 * Filters what SDL queues and hands the queue out in bounded drains: the first Next pumps and
 * counts, later calls count down, and the false that ends a drain readies the next.
 */
#include "platform/sdl/PlatformSdlEvents.h"

#include "platform/sdl/PlatformSdlVideo.h"

#include <SDL.h>

namespace
{
int KeepRawEventsRead(void* /*unused*/, SDL_Event* event)
{
    return event->type != SDL_SYSWMEVENT || PlatformSdlReadsRawEvent(*event) ? 1 : 0;
}
} // namespace

void PlatformSdlCoalesceEvents()
{
    SDL_SetEventFilter(&KeepRawEventsRead, nullptr);
}

bool NSdlEventDrain::Next(SDL_Event& out)
{
    if (!mDraining)
    {
        PlatformSdlBeginRead();
        SDL_PumpEvents();
        // The last news of each kind held back from SDL is its news too.
        if (PlatformSdlHandBackHeldNews())
            SDL_PumpEvents();
        PlatformSdlEndRead();
        // With no buffer this only counts the queued events and removes none.
        mLeft = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        mDraining = true;
    }
    // Should the queue run dry before the count does, the drain ends early.
    if (mLeft > 0 && SDL_PeepEvents(&out, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    {
        --mLeft;
        return true;
    }
    mDraining = false;
    mLeft = 0;
    return false;
}
