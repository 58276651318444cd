#include "platform/PlatformRingFill.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An 8-byte looping buffer that a device reads in place, each byte a letter
// and '.' for silence.
class Ring
{
public:
    Ring() : mData(kSize, 0), mFill(kSize) {}

    void WriteAll(const char* text)
    {
        mFill.Lock(0, kSize, true);
        Store(0, text);
        mFill.Unlock(mData.data());
    }

    void Write(uint32_t offset, const char* text)
    {
        mFill.Lock(offset, uint32_t(strlen(text)), false);
        Store(offset, text);
        mFill.Unlock(mData.data());
    }

    // A write that the device's reads overtake: locked before them, stored
    // and unlocked after.
    void LockFor(uint32_t offset, uint32_t count) { mFill.Lock(offset, count, false); }
    void Finish(uint32_t offset, const char* text)
    {
        Store(offset, text);
        mFill.Unlock(mData.data());
    }

    // What the device plays of its next count bytes.
    std::string Read(uint32_t count)
    {
        const NRingSpan written = mFill.BeginRead(mAt, count);
        std::string played;
        for (uint32_t i = 0; i < count; ++i)
            played += i >= written.mBegin && i < written.mEnd ? Letter(mData[(mAt + i) % kSize]) : '.';
        mFill.EndRead(mData.data(), count);
        mAt = (mAt + count) % kSize;
        return played;
    }

    std::string Contents() const
    {
        std::string text;
        for (uint8_t byte : mData)
            text += Letter(byte);
        return text;
    }

    NRingLateReads TakeLateReads() { return mFill.TakeLateReads(); }

private:
    static constexpr uint32_t kSize = 8;

    static char Letter(uint8_t byte) { return byte ? char(byte) : '.'; }

    void Store(uint32_t offset, const char* text)
    {
        for (uint32_t i = 0; text[i]; ++i)
            mData[(offset + i) % kSize] = uint8_t(text[i]);
    }

    std::vector<uint8_t> mData;
    NRingFill mFill;
    uint32_t mAt = 0;
};

TEST(NRingFill, AWriterAheadOfTheDeviceIsPlayedAsWritten)
{
    Ring ring;
    ring.WriteAll("abcdefgh");
    EXPECT_EQ(ring.Read(4), "abcd");
    ring.Write(0, "ijkl");
    EXPECT_EQ(ring.Read(4), "efgh");
    EXPECT_EQ(ring.Read(4), "ijkl");
    const NRingLateReads late = ring.TakeLateReads();
    EXPECT_EQ(late.mReads, 0u);
    EXPECT_EQ(late.mBehind, 0u);
}

TEST(NRingFill, ADeviceThatOvertakesItsWriterPlaysSilenceNotTheLapBefore)
{
    Ring ring;
    ring.WriteAll("abcdefgh");
    EXPECT_EQ(ring.Read(4), "abcd");
    EXPECT_EQ(ring.Read(4), "efgh");
    EXPECT_EQ(ring.Read(4), "....");
    EXPECT_EQ(ring.Read(2), "..");
    EXPECT_EQ(ring.Contents(), "........");
    NRingLateReads late = ring.TakeLateReads();
    EXPECT_EQ(late.mReads, 2u);
    // Six bytes past the end of the lap written.
    EXPECT_EQ(late.mBehind, 6u);

    // Starting again where the device reads next, the writer is heard.
    ring.Write(6, "ijkl");
    EXPECT_EQ(ring.Read(4), "ijkl");
    late = ring.TakeLateReads();
    EXPECT_EQ(late.mReads, 0u);
    EXPECT_EQ(late.mBehind, 0u);
}

TEST(NRingFill, AWriteThatLeavesAGapBeforeItIsLateWithoutBeingBehind)
{
    Ring ring;
    ring.WriteAll("abcdefgh");
    EXPECT_EQ(ring.Read(8), "abcdefgh");
    ring.Write(2, "ij");
    EXPECT_EQ(ring.Read(4), "..ij");
    const NRingLateReads late = ring.TakeLateReads();
    EXPECT_EQ(late.mReads, 1u);
    EXPECT_EQ(late.mBehind, 0u);
}

TEST(NRingFill, BytesAWriterWentOnPastAreSilenceAndTheReadsThatMeetThemAreLate)
{
    Ring ring;
    ring.WriteAll("abcdefgh");
    EXPECT_EQ(ring.Read(8), "abcdefgh");
    // Too late for bytes 2 and 3, the writer goes on after them (as a mixer
    // does whose write ended where the device reads next).
    ring.Write(0, "ij");
    ring.Write(4, "mnop");
    EXPECT_EQ(ring.Read(2), "ij");
    EXPECT_EQ(ring.Read(4), "..mn");
    EXPECT_EQ(ring.Read(2), "op");
    NRingLateReads late = ring.TakeLateReads();
    EXPECT_EQ(late.mReads, 1u);
    EXPECT_EQ(late.mBehind, 0u);

    // A later write over the bytes left out leaves nothing silent.
    ring.Write(0, "qr");
    ring.Write(4, "uv");
    ring.Write(2, "st");
    EXPECT_EQ(ring.Read(6), "qrstuv");
    EXPECT_EQ(ring.TakeLateReads().mReads, 0u);
}

TEST(NRingFill, BytesTheDevicePassedWhileLockedAreClearedNotPlayedALapLate)
{
    Ring ring;
    ring.WriteAll("abcdefgh");
    EXPECT_EQ(ring.Read(8), "abcdefgh");
    ring.LockFor(0, 6);
    EXPECT_EQ(ring.Read(4), "....");
    ring.Finish(0, "ijklmn");
    EXPECT_EQ(ring.Contents(), "....mn..");
    EXPECT_EQ(ring.Read(4), "mn..");
    EXPECT_EQ(ring.TakeLateReads().mReads, 2u);
}

TEST(NRingFill, AWriteAcrossTheReadPositionStartsBehindIt)
{
    Ring ring;
    ring.WriteAll("abcdefgh");
    EXPECT_EQ(ring.Read(4), "abcd");
    // Bytes 2 and 3 were read already: "wx" would only be heard a lap late.
    ring.Write(2, "wxyz");
    EXPECT_EQ(ring.Contents(), "....yzgh");
    EXPECT_EQ(ring.Read(4), "yzgh");
    EXPECT_EQ(ring.TakeLateReads().mReads, 0u);
}

TEST(NRingFill, TheWholeBufferWrittenIsTheComingLapFromTheReadPosition)
{
    Ring ring;
    ring.WriteAll("abcdefgh");
    EXPECT_EQ(ring.Read(3), "abc");
    ring.WriteAll("ABCDEFGH");
    EXPECT_EQ(ring.Read(8), "DEFGHABC");
    EXPECT_EQ(ring.Read(1), ".");
}
// A ring adds two of its 32-bit byte positions, a lock's offset and the
// ring's size: up to 2^31 bytes the sum stays within what 32 bits count. A
// write of the ring's last 8 bytes is for the lap's last read, and the
// device's first read from the start finds nothing written for it. Just
// past 2^31 bytes the sum passes what 32 bits count: the write is placed at
// the read position, and played a lap early.
TEST(NRingFill, UpTo2To31BytesAWriteIsPlacedOnItsLapAndJustPastNot)
{
    const struct
    {
        uint32_t size;
        bool placed;
    } cases[] = {{0x80000000u, true}, {0x80000004u, false}};
    uint8_t data[8] = {};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        NRingFill fill(c.size);
        fill.Lock(c.size - 8, 8, false);
        fill.Unlock(data);
        const NRingSpan first = fill.BeginRead(0, 4096);
        EXPECT_EQ(first.mEnd > first.mBegin, !c.placed) << first.mBegin << " to " << first.mEnd;
    }
}
} // namespace
