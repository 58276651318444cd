#pragma once
// Tells a key's new press from the system repeating a key held down, for the
// device layers that read SDL's key events.
//
// SDL's X11 back end drops the release of a key whose next press follows it
// within two milliseconds (how X servers without detectable auto-repeat send
// their repeats) and then marks that press a repeat of a key still down, so
// two fast taps of one key ("aa") arrive as one press and one repeat. A system
// repeats a key no sooner than a quarter of a second (the shortest delay
// Windows offers; X starts at 660 ms) after it went down, and then at its
// repeat rate; a "repeat" sooner than that after the key's press is therefore
// a new press whose release was lost. Once a key has truly repeated, its
// further repeats stay repeats until it is let go. Times are when the key
// events happened (NSdlKeyTimes), in milliseconds. Main thread only.

#include <cstdint>

class NKeyDownFilter
{
public:
    static constexpr uint32_t kCount = 512;          // SDL's scancodes
    static constexpr uint32_t kSoonestRepeatMs = 250; // after the key went down

    // A key went down; systemRepeat: the event calls it a repeat. Answers
    // whether it is a press (false: the system repeats a held key).
    bool IsPress(uint32_t key, bool systemRepeat, uint32_t timeMs)
    {
        if (key >= kCount)
            return !systemRepeat;
        if (systemRepeat && (mRepeating[key] || timeMs - mPressTime[key] >= kSoonestRepeatMs))
        {
            mRepeating[key] = true;
            return false;
        }
        mPressTime[key] = timeMs;
        mRepeating[key] = false;
        return true;
    }

    // The key went up.
    void Release(uint32_t key)
    {
        if (key < kCount)
            mRepeating[key] = false;
    }

private:
    uint32_t mPressTime[kCount] = {}; // of the key's last press
    bool mRepeating[kCount] = {};     // the system repeats the held key
};
