#pragma once
// Reading SDL's events a drain at a time, for both programs' event pumps.
// The window system's news is taken in (SDL_PumpEvents) once as a drain
// starts, and the drain hands out only the events queued then. A burst of
// news, or news that handling news calls forth (a window manager answering
// each request with more of it), waits for the next drain instead of keeping
// this one going for good: every frame gets its turn. Main thread only.

#include <cstdint>

union SDL_Event;

// Keeps SDL's queue short while SDL takes in the window system's news, since
// SDL walks the whole queue again for each window event it coalesces (a move
// or a size): a read that queues news by the thousand (a window manager's
// storm of ConfigureNotify and focus changes) would walk it for good. Only the
// raw events the program reads are queued (PlatformSdlReadsRawEvent), and
// each window's changes of focus and of the pointer's presence are let
// through a few a read, its last state queued once at the read's end (by the
// drain) where more came. Set again each time SDL's video starts, which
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
