#pragma once
// Reading SDL's events a drain at a time, for both programs' event pumps.
// The window system's news is taken in (SDL_PumpEvents) once as a drain
// starts, and the drain hands out only the events queued then. A burst of
// news, or news that handling news calls forth (a window manager answering
// each request with more of it), waits for the next drain instead of keeping
// this one going for good: every frame gets its turn. Each drain is one read
// of the window system's news (PlatformSdlBeginRead): what it said changed
// is asked of the server as it ends, once. Main thread only.

#include <cstdint>

union SDL_Event;

// Keeps SDL's queue short while SDL takes in the window system's news: of
// the raw events (SDL_SYSWMEVENT) only those the program reads are queued
// (PlatformSdlReadsRawEvent). Set again each time SDL's video starts, which
// forgets it.
void PlatformSdlCoalesceEvents();

class NSdlEventDrain
{
public:
    // The next event of this drain; false once it has handed out what was
    // queued as it started, which ends it.
    bool Next(SDL_Event& out);

private:
    bool mDraining = false;
    int32_t mLeft = 0; // events still to hand out
};
