#pragma once
// What a looping sound buffer holds for the device's coming reads. A device
// reads a looping buffer round and round in place; where its writer falls
// behind, it would play what it read a lap before, an echo. So the device
// clears what it reads and plays only what the writer has finished for it
// since: a late writer is heard as silence, and each device read that met
// bytes not written for it counts as late, also where the writer went on
// past bytes it was too late for and left them unwritten between two
// writes. A write the device overtook while it was locked would play a lap
// late; those bytes are cleared as well.
//
// Positions count the bytes the device has read since the start, so laps
// never alias; a lock is placed on the lap ahead of the reader, or behind it
// when it spans the read position. The owner calls Lock and Unlock around
// each write and BeginRead and EndRead around each device read of a looping
// buffer, all under its own lock. Used by the Marrowby_TOSK program's ring
// buffers and by our DirectSound's buffers.

#include "platform/Platform.h"

#include <cstdint>
#include <cstring>

// Bytes [mBegin, mEnd) of a read, counted from its start, that hold data
// written for it; the rest plays as silence.
struct NRingSpan
{
    uint32_t mBegin = 0;
    uint32_t mEnd = 0;
};

// The reads that met unwritten bytes since the last look, how far the
// device has read past the end of the last write (0 when it has not gone
// past it), and when it last read (PlatformCounter; 0 before its first
// read), which tells its writer when the next read comes.
struct NRingLateReads
{
    uint32_t mReads = 0;
    uint64_t mBehind = 0;
    uint64_t mLastReadAt = 0;
};

class NRingFill
{
public:
    explicit NRingFill(uint32_t size) : mSize(size ? size : 1) {}

    // The writer locked count bytes from offset, or the whole buffer, which
    // then holds the coming lap.
    void Lock(uint32_t offset, uint32_t count, bool entire)
    {
        mLocked = true;
        if (entire)
        {
            mLockBegin = mRead;
            mLockEnd = mRead + mSize;
            return;
        }
        count = count < mSize ? count : mSize;
        const uint32_t ahead = (offset % mSize + mSize - mReadAt) % mSize;
        mLockBegin = mRead + ahead - (ahead + count > mSize ? mSize : 0);
        mLockEnd = mLockBegin + count;
    }

    // The writer wrote written bytes from the start of its lock (all it
    // locked by default). What the device passed meanwhile is cleared in
    // data; the rest is for the device.
    void Unlock(uint8_t* data, uint32_t written = UINT32_MAX)
    {
        if (!mLocked)
            return;
        mLocked = false;
        const int64_t end = mLockBegin + written < mLockEnd ? mLockBegin + written : mLockEnd;
        const int64_t passed = end < mRead ? end : mRead;
        if (passed > mLockBegin)
            Clear(data, mLockBegin, passed - mLockBegin);
        const int64_t begin = mLockBegin > mRead ? mLockBegin : mRead;
        if (end <= begin)
            return;
        mWriteEnd = end;
        if (mFreshEnd <= mFreshBegin)
        {
            mFreshBegin = begin;
            mFreshEnd = end;
            return;
        }
        // Bytes between two writes (a writer that went on past bytes it was
        // too late for) were cleared when the device last read them: they
        // play as silence, and the reads that meet them are late.
        if (begin <= mHoleBegin && end >= mHoleEnd)
            mHoleBegin = mHoleEnd = mRead;
        if (begin > mFreshEnd)
            AddHole(mFreshEnd, begin);
        else if (end < mFreshBegin)
            AddHole(end, mFreshBegin);
        mFreshBegin = begin < mFreshBegin ? begin : mFreshBegin;
        mFreshEnd = end > mFreshEnd ? end : mFreshEnd;
    }

    // The device is about to read count bytes from offset at: which of them
    // it plays. A read from elsewhere than the last one ended (a buffer
    // started again) finds nothing written for it.
    NRingSpan BeginRead(uint32_t at, uint32_t count)
    {
        if (at != mReadAt)
        {
            mReadAt = at % mSize;
            mFreshBegin = mFreshEnd = mRead;
            mHoleBegin = mHoleEnd = mRead;
        }
        count = count < mSize ? count : mSize;
        const int64_t end = mRead + count;
        const int64_t begin = Within(mFreshBegin, end);
        NRingSpan span;
        span.mBegin = uint32_t(begin - mRead);
        span.mEnd = uint32_t((mFreshEnd > begin ? Within(mFreshEnd, end) : begin) - mRead);
        const bool holed = mHoleBegin < end && mHoleEnd > mRead;
        if (span.mBegin != 0 || span.mEnd != count || holed)
            ++mLateReads;
        return span;
    }

    // The device has read the count bytes BeginRead was told of: they are
    // cleared and the read position moves on.
    void EndRead(uint8_t* data, uint32_t count)
    {
        count = count < mSize ? count : mSize;
        Clear(data, mRead, count);
        mLastReadAt = PlatformCounter();
        mRead += count;
        mReadAt = (mReadAt + count) % mSize;
        mFreshBegin = mFreshBegin > mRead ? mFreshBegin : mRead;
        mFreshEnd = mFreshEnd > mFreshBegin ? mFreshEnd : mFreshBegin;
        if (mHoleEnd <= mRead)
            mHoleBegin = mHoleEnd = mRead;
    }

    // The late reads since the last call, which starts a new count.
    NRingLateReads TakeLateReads()
    {
        NRingLateReads late;
        late.mReads = mLateReads;
        late.mBehind = mWriteEnd < mRead ? uint64_t(mRead - mWriteEnd) : 0;
        late.mLastReadAt = mLastReadAt;
        mLateReads = 0;
        return late;
    }

private:
    // The device reads a hole within a read or two of its making, before
    // the writer can leave another: a second one still unread widens the
    // first, which counts the reads between them as late too.
    void AddHole(int64_t begin, int64_t end)
    {
        if (mHoleEnd <= mHoleBegin)
        {
            mHoleBegin = begin;
            mHoleEnd = end;
            return;
        }
        mHoleBegin = begin < mHoleBegin ? begin : mHoleBegin;
        mHoleEnd = end > mHoleEnd ? end : mHoleEnd;
    }

    int64_t Within(int64_t position, int64_t end) const
    {
        return position < mRead ? mRead : (position > end ? end : position);
    }

    // Zeroes count bytes from position, wrapping round the ring.
    void Clear(uint8_t* data, int64_t position, int64_t count) const
    {
        if (count >= mSize)
        {
            memset(data, 0, mSize);
            return;
        }
        const int64_t lap = int64_t(mSize);
        const uint32_t at = uint32_t(((position - mRead + mReadAt) % lap + lap) % lap);
        const uint32_t head = uint32_t(count) < mSize - at ? uint32_t(count) : mSize - at;
        memset(data + at, 0, head);
        memset(data, 0, size_t(count) - head);
    }

    uint32_t mSize;
    int64_t mRead = 0;        // bytes the device has read
    uint32_t mReadAt = 0;     // where its next read starts, a byte offset
    int64_t mFreshBegin = 0;  // [mFreshBegin, mFreshEnd): written for the
    int64_t mFreshEnd = 0;    // coming reads; empty when not longer than 0
    int64_t mWriteEnd = 0;    // where the last write ended
    int64_t mHoleBegin = 0;   // [mHoleBegin, mHoleEnd): not written between
    int64_t mHoleEnd = 0;     // two writes; empty when not longer than 0
    bool mLocked = false;
    int64_t mLockBegin = 0;   // the locked bytes, placed by Lock
    int64_t mLockEnd = 0;
    uint32_t mLateReads = 0;
    uint64_t mLastReadAt = 0;
};
