#pragma once
// The shared key auto-repeat state: one key repeats at a time. The input
// handler keeps it and counts its timer down by each poll's delta; the
// console's and the text boxes' key handling start and restart it.

#include <cstdint>

struct NKeyRepeatState
{
    int32_t mKey = -1;
    float mTimer = 0.0f; // seconds; counted down by each poll, held at 0

    // Whether a key held down acts this frame: on the frame it goes down
    // (it becomes the repeat key, 0.25 s to the first repeat), then every
    // 0.05 s while it stays the repeat key.
    bool Fire(int32_t key, bool down, bool pressed)
    {
        if (!down)
            return false;
        if (pressed)
        {
            mKey = key;
            mTimer = 0.25f;
            return true;
        }
        if (mKey == key && mTimer <= 0.0f)
        {
            mTimer = 0.05f;
            return true;
        }
        return false;
    }
};
