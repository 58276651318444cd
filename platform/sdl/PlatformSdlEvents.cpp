#include "platform/sdl/PlatformSdlEvents.h"

#include <SDL.h>

bool NSdlEventDrain::Next(SDL_Event& out)
{
    if (!mDraining)
    {
        SDL_PumpEvents();
        mLeft = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        mDraining = true;
    }
    if (mLeft > 0 && SDL_PeepEvents(&out, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
    {
        --mLeft;
        return true;
    }
    mDraining = false;
    mLeft = 0;
    return false;
}
