#include "platform/sdl/PlatformSdlEvents.h"

#include "platform/sdl/PlatformSdlVideo.h"

#include <SDL.h>

#include <vector>

namespace
{
// Changes of one kind of a window's state (its focus, or the pointer's
// presence) let through a read: a player's own come in order, a storm's last
// one once.
constexpr int kChangesPerRead = 8;

// One kind of a window's state as SDL told it during a read.
struct Changes
{
    int let = 0;       // let through since the read began
    Uint8 last = 0;    // SDL's last news of it (SDL_WINDOWEVENT_...), 0 for none
    Uint8 queued = 0;  // the last let through to the queue
};

struct WindowChanges
{
    Uint32 id = 0;
    Changes focus;
    Changes pointer;
};

// SDL takes in the window system's news on the main thread, where the filter
// runs for window events; others may push events of their own.
std::vector<WindowChanges> gChanges;
// The drain's own news of a last state: always queued.
bool gQueuingLast = false;

Changes* ChangesOf(const SDL_WindowEvent& event)
{
    const bool focus = event.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.event == SDL_WINDOWEVENT_FOCUS_LOST;
    const bool pointer = event.event == SDL_WINDOWEVENT_ENTER || event.event == SDL_WINDOWEVENT_LEAVE;
    if (!focus && !pointer)
        return nullptr;
    WindowChanges* window = nullptr;
    for (WindowChanges& known : gChanges)
    {
        if (known.id == event.windowID)
            window = &known;
    }
    if (!window)
    {
        gChanges.push_back(WindowChanges{event.windowID, {}, {}});
        window = &gChanges.back();
    }
    return focus ? &window->focus : &window->pointer;
}

int Coalesce(void* /*unused*/, SDL_Event* event)
{
    if (event->type == SDL_SYSWMEVENT)
        return PlatformSdlReadsRawEvent(*event) ? 1 : 0;
    if (event->type != SDL_WINDOWEVENT)
        return 1;
    Changes* changes = ChangesOf(event->window);
    if (!changes)
        return 1;
    changes->last = event->window.event;
    if (!gQueuingLast && changes->let >= kChangesPerRead)
        return 0;
    ++changes->let;
    changes->queued = changes->last;
    return 1;
}

// Queues each state whose last news was held back, and begins a new read.
void QueueLastStates()
{
    gQueuingLast = true;
    for (const WindowChanges& window : gChanges)
    {
        for (const Changes* changes : {&window.focus, &window.pointer})
        {
            if (changes->last == changes->queued)
                continue;
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.windowID = window.id;
            event.window.event = changes->last;
            SDL_PushEvent(&event);
        }
    }
    gQueuingLast = false;
    for (WindowChanges& window : gChanges)
        window.focus.let = window.pointer.let = 0;
}
} // namespace

void PlatformSdlCoalesceEvents()
{
    gChanges.clear();
    SDL_SetEventFilter(&Coalesce, nullptr);
}

bool NSdlEventDrain::Next(SDL_Event& out)
{
    if (!mDraining)
    {
        SDL_PumpEvents();
        QueueLastStates();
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
