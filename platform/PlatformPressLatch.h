#pragma once
// The presses and releases of one bank of keys or buttons (up to 256) between
// two reads of their state. The device layers read states once a frame; what
// went down and up again in between would be lost, so the layer notes each
// press and release from the event queue (Press, Release) and each read
// (Read) reports one noted change more: a tap between two reads shows down
// once, and a key that was down at the last read, then let go and pressed
// again, shows up once and then down, so the second press is a press of its
// own; so do two taps between two reads, after that release too. More taps
// add no more presses: a key typed many times in one frame (fast text, which
// the typing reads from the ordered presses instead) would otherwise go on
// pressing itself for frames after. Once the noted changes are all reported,
// a read reports the state as it is. Main thread only.

#include <cstdint>
#include <cstring>

class NPressLatch
{
public:
    static constexpr uint32_t kCount = 256;
    // Changes kept per key: two taps, after the release of a key the last
    // read reported down. A change beyond takes the last one back.
    static constexpr uint8_t kMaxChanges = 4;

    // A press of index, as the event queue reports it. A press of a key
    // already down keeps it down through the next read, even when it is let
    // go before.
    void Press(uint32_t index)
    {
        if (index >= kCount)
            return;
        if (mDown[index])
            Hold(index, 1);
        else
            Change(index, true);
    }

    // A modifier held with a press of key, noted with each key of a chord: it
    // reads down through the read that reports that press, even when it is
    // let go before. The key may still have an earlier tap to report, and a
    // chord read with its modifier already up would be lost.
    void PressWith(uint32_t modifier, uint32_t key)
    {
        if (modifier >= kCount || key >= kCount)
            return;
        if (!mDown[modifier])
            Change(modifier, true);
        Hold(modifier, mChanges[key] > 1 ? mChanges[key] : 1);
    }

    // A release of index, as the event queue reports it.
    void Release(uint32_t index)
    {
        if (index < kCount && mDown[index])
            Change(index, false);
    }

    // What a read reports for index, which is down now or not: the oldest
    // change not yet reported, else the state now.
    bool Read(uint32_t index, bool down)
    {
        if (index >= kCount)
            return down;
        if (mHeldReads[index] > 0)
        {
            // Down now; a press not yet reported is reported with it.
            --mHeldReads[index];
            if (!mReported[index] && mChanges[index] > 0)
                --mChanges[index];
            mReported[index] = true;
            return true;
        }
        if (mChanges[index] == 0)
        {
            mReported[index] = down;
            mDown[index] = down;
            return down;
        }
        --mChanges[index];
        mReported[index] = !mReported[index];
        return mReported[index];
    }

    // Forgets every change (the device went away or was taken again).
    void Clear()
    {
        memset(mChanges, 0, sizeof(mChanges));
        memset(mDown, 0, sizeof(mDown));
        memset(mReported, 0, sizeof(mReported));
        memset(mHeldReads, 0, sizeof(mHeldReads));
    }

private:
    void Hold(uint32_t index, uint8_t reads)
    {
        if (mHeldReads[index] < reads)
            mHeldReads[index] = reads;
    }

    // down differs from mDown: the callers ask only for a change.
    void Change(uint32_t index, bool down)
    {
        mDown[index] = down;
        // Letting go of a key reported down is no tap: both taps after it count.
        const uint8_t most = mReported[index] ? kMaxChanges + 1 : kMaxChanges;
        if (mChanges[index] >= most)
            --mChanges[index];
        else
            ++mChanges[index];
    }

    // mDown is mReported, flipped once for each change not yet reported.
    uint8_t mChanges[kCount] = {};   // noted since the last read, not yet reported
    bool mDown[kCount] = {};         // as the last noted change left the key
    bool mReported[kCount] = {};     // what the last read reported
    uint8_t mHeldReads[kCount] = {}; // the next reads that report the key down
};
