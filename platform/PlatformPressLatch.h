#pragma once
// The presses of one bank of keys or buttons (up to 256) between two reads of
// their state. The device layers read states once a frame; what went down and
// up again in between would be lost, so the layer notes each press from the
// event queue (Press) and the next read (Read) reports the key down, even
// when it is up again by then. Main thread only.

#include <cstdint>
#include <cstring>

class NPressLatch
{
public:
    static constexpr uint32_t kCount = 256;

    // A press of index, as the event queue reports it.
    void Press(uint32_t index)
    {
        if (index < kCount)
            mPressed[index] = 1;
    }

    // What a read reports for index, which is down now or not; the press is
    // taken.
    bool Read(uint32_t index, bool down)
    {
        if (index >= kCount)
            return down;
        const bool pressed = mPressed[index] != 0;
        mPressed[index] = 0;
        return down || pressed;
    }

    // Forgets every press (the device went away or was taken again).
    void Clear() { memset(mPressed, 0, sizeof(mPressed)); }

private:
    uint8_t mPressed[kCount] = {}; // went down since the last read
};
