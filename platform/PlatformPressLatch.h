#pragma once
// The presses and releases of one bank of keys or buttons (up to 256) between
// two reads of their state. The device layers read states once a frame; what
// went down and up again in between would be lost, so the layer notes each
// press and release from the event queue (Press, Release) and the reads show
// them again in the order they came, a few at a time: a read (BeginRead, then
// Read for each key) shows the changes noted next, up to the first that
// would hide one of them, which waits for the next read. So every press shows
// in a read of its own, with the keys that were down as it went down, and no
// key's press shows before one that went down earlier: a key tapped twice
// shows down, up and down again; Alt+Enter shows Enter down with Alt down, a
// Return tapped just after it Return down with Alt up; Down, Down and Return
// show in that order however many of them one frame holds. A key with no
// change waiting reads as it is now. Main thread only.

#include <cstdint>
#include <cstring>

class NPressLatch
{
public:
    static constexpr uint32_t kCount = 256;
    // Changes kept waiting at most, far more than a bank read once a frame
    // gathers. One left unread that long forgets them, and up to its next
    // read forgets every change of the keys they changed, which its reads
    // report as they are: a burst is not played back over the frames after
    // it. Another key tapped after the burst still shows.
    static constexpr uint32_t kMaxChanges = 1024;

    // A modifier the system says is held with the key pressed next (Press).
    // Noted up (its press came before the reads watched, or its release ahead
    // of that key's press), it goes down just before that press and up again
    // just after it, so that the chord still shows.
    void PressModifier(uint32_t modifier)
    {
        if (modifier >= kCount || mNoted[modifier] || mBorrowedCount >= kMaxBorrowed)
            return;
        Note(modifier, true);
        mBorrowed[mBorrowedCount++] = static_cast<uint8_t>(modifier);
    }

    // A press of index, as the event queue reports it. A press of a key noted
    // down already changes nothing. (A modifier's own press comes with the
    // modifier held: it stays down.)
    void Press(uint32_t index)
    {
        if (index < kCount && !mNoted[index])
            Note(index, true);
        for (uint32_t i = 0; i < mBorrowedCount; ++i)
        {
            if (mBorrowed[i] != index)
                Note(mBorrowed[i], false);
        }
        mBorrowedCount = 0;
    }

    // A release of index, as the event queue reports it.
    void Release(uint32_t index)
    {
        if (index < kCount && mNoted[index])
            Note(index, false);
    }

    // Starts a read of the bank: the changes noted next are shown, in their
    // order, up to the first that changes a key this read already changed
    // (its change would hide the other), or that lets a key go after this
    // read showed a press (that press shows with the keys held as it came).
    void BeginRead()
    {
        memset(mChangedInRead, 0, sizeof(mChangedInRead));
        memset(mInBurst, 0, sizeof(mInBurst));
        bool pressed = false;
        while (mWaiting > 0)
        {
            const uint16_t change = mChanges[mFirst];
            const uint32_t index = change & kIndexMask;
            const bool down = (change & kDownBit) != 0;
            if (mChangedInRead[index] || (pressed && !down))
                break;
            mChangedInRead[index] = true;
            mShown[index] = down;
            pressed = pressed || down;
            --mWaitingOf[index];
            mFirst = (mFirst + 1) % kMaxChanges;
            --mWaiting;
        }
    }

    // What the read begun last reports for index, which is down now or not:
    // as the changes shown so far leave it while it has changes shown this
    // read or waiting, else as it is now.
    bool Read(uint32_t index, bool down)
    {
        if (index >= kCount)
            return down;
        if (mChangedInRead[index] || mWaitingOf[index] > 0)
            return mShown[index];
        mShown[index] = down;
        mNoted[index] = down;
        return down;
    }

    // Forgets every change (the device went away or was taken again).
    void Clear() { *this = NPressLatch(); }

private:
    static constexpr uint16_t kIndexMask = 0x01FF;
    static constexpr uint16_t kDownBit = 0x8000;
    static constexpr uint32_t kMaxBorrowed = 8;

    void Note(uint32_t index, bool down)
    {
        mNoted[index] = down;
        if (mInBurst[index])
            return;
        if (mWaiting == kMaxChanges)
        {
            for (uint32_t key = 0; key < kCount; ++key)
                mInBurst[key] = mInBurst[key] || mWaitingOf[key] > 0;
            mInBurst[index] = true;
            mFirst = 0;
            mWaiting = 0;
            memset(mWaitingOf, 0, sizeof(mWaitingOf));
            return;
        }
        mChanges[(mFirst + mWaiting) % kMaxChanges] = static_cast<uint16_t>(index | (down ? kDownBit : 0));
        ++mWaiting;
        ++mWaitingOf[index];
    }

    uint16_t mChanges[kMaxChanges] = {}; // ring of index | kDownBit when a press
    uint32_t mFirst = 0;                 // the next change to show
    uint32_t mWaiting = 0;               // changes noted and not yet shown
    uint16_t mWaitingOf[kCount] = {};    // of each key
    bool mNoted[kCount] = {};            // as the last noted change left the key
    bool mShown[kCount] = {};            // as the changes shown so far left it
    bool mChangedInRead[kCount] = {};    // shown by the read begun last
    uint8_t mBorrowed[kMaxBorrowed] = {}; // modifiers noted down for the next press
    uint32_t mBorrowedCount = 0;
    bool mInBurst[kCount] = {};          // changes forgotten since the last read: it reads as it is
};
