#pragma once
// When the keys went down and up, for the device layers' NKeyDownFilter,
// shared by both programs' window layers. SDL stamps a key event with the
// time SDL read it from the display server. On a busy machine a key's press
// is read in one frame and its release and next press only a frame or more
// later; where SDL lost that release (NKeyDownFilter), the next press then
// looks like a repeat of a key held that long. On X11 the server stamps each
// key event as it happens, and SDL hands the raw event over just before the
// key event it makes of it (PlatformStartSdlVideo asks for them); this keeps
// that time for the key event. Elsewhere, and for key events that no raw one
// came before, SDL's own time. Main thread only.

#include <cstdint>

union SDL_Event;
struct SDL_KeyboardEvent;

class NSdlKeyTimes
{
public:
    // Every event, in the order SDL queues them.
    void Note(const SDL_Event& event);

    // The time of key, in milliseconds: the display server's when the raw
    // key event that it came from was noted last, else SDL's.
    uint32_t TimeOf(const SDL_KeyboardEvent& key);

private:
    uint32_t mServerTime = 0; // of the last raw key event noted
    bool mFresh = false;      // no key event took it yet
};
