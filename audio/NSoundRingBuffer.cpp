/*
 * Keeps the ring buffers in a global list and mixes the playing ones into the device's 16-bit
 * stereo stream. The mixer writes between Lock and Unlock, which also tell mFill what was written.
 * MixAll first steps the cursors, then sums the buffers block by block through AddFrame, and last
 * lets EndRead clear what was read. One global lock guards the list and the buffers' state; MixAll
 * does not take it and relies on its caller for that.
 */
#include "audio/NSoundRingBuffer.h"

#include "core/NLog.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{
NMutex gListLock;
NArray<NSoundRingBuffer*> gBuffers;

// A sample of the buffer's data as a signed 16-bit value; silence for widths
// and channel counts the buffers do not use and for bytes past the end.
float ReadSample(const uint8_t* data, uint32_t size, uint32_t at, int32_t bits, int32_t channels)
{
    if (channels != 1 && channels != 2)
        return 0.0f;
    // Unsigned 8-bit data has its silence at 128: 128 gives 0, 0 gives -32768 and 255 gives 32512.
    if (bits == 8)
        return at < size ? float((int32_t(data[at]) - 128) * 256) : 0.0f;
    // The low byte comes first: bytes 00 80 make 0x8000, which reads as -32768.
    if (bits == 16)
        return at + 1 < size ? float(int16_t(uint16_t(data[at] | data[at + 1] << 8))) : 0.0f;
    return 0.0f;
}

int16_t Saturate(float value)
{
    // Written as a negated test so that NaN is caught here too; converting it to an integer would
    // be undefined.
    if (!(value > -32768.0f))
        return -32768;
    if (value > 32767.0f)
        return 32767;
    return int16_t(value);
}
} // namespace

NSoundRingBuffer::NSoundRingBuffer(uint32_t size, const NAudioFormat& format)
    : mSize(size), mData(new (std::nothrow) uint8_t[size ? size : 1]()), mChannels(format.mChannels),
      mBitsPerSample(format.mBitsPerSample), mSampleRate(format.mSampleRate), mFill(size)
{
}

NSoundRingBuffer* NSoundRingBuffer::Create(uint32_t size, NAudioFormat& format)
{
    format.mActualChannels = format.mChannels;
    format.mActualBitsPerSample = format.mBitsPerSample;
    format.mActualSampleRate = format.mSampleRate;
    NSoundRingBuffer* buffer = new NSoundRingBuffer(size, format);
    // A stream length the settings keep can ask for more memory than the
    // machine gives: the bus then plays silence, and the game goes on.
    if (!buffer->mData)
    {
        // Deleted directly, since Destroy expects a buffer that is already in the list.
        delete buffer;
        LogBufferNotMade(size);
        return nullptr;
    }
    {
        NMutexLock lock(gListLock);
        gBuffers.Add(buffer);
    }
    NAudioRegion first;
    NAudioRegion second;
    buffer->Lock(0, 0, kLockEntireBuffer, first, second);
    if (first.mData)
        memset(first.mData, 0, first.mSize);
    if (second.mData)
        memset(second.mData, 0, second.mSize);
    buffer->Unlock();
    return buffer;
}

void NSoundRingBuffer::Destroy(NSoundRingBuffer* buffer)
{
    if (!buffer)
        return;
    {
        // MixAll walks the list under this lock, so once the entry is gone no callback can reach
        // the buffer and it can be freed outside the lock.
        NMutexLock lock(gListLock);
        const uint32_t index = gBuffers.IndexOf(buffer);
        gBuffers.RemoveAt(index);
    }
    delete buffer;
}

void NSoundRingBuffer::Lock(uint32_t bytes, uint32_t offset, uint32_t flags, NAudioRegion& first,
                            NAudioRegion& second)
{
    // The list lock is held only while the regions are worked out. The caller writes its data
    // afterwards, and mLocked marks the buffer as taken until Unlock.
    NMutexLock lock(gListLock);
    if (mLocked)
        return;
    if (flags & kLockEntireBuffer)
        bytes = mSize;
    if (flags & kLockFromWriteCursor)
        offset = mWriteCursor;
    if (offset >= mSize)
        offset = mSize ? offset % mSize : 0;
    if (bytes > mSize)
        bytes = mSize;
    mLocked = true;
    mFill.Lock(offset, bytes, (flags & kLockEntireBuffer) != 0);
    first.mData = mData.get() + offset;
    // With a size of 1000, 300 bytes from offset 900 become 100 bytes at 900 and 200 at the start.
    // The sum is taken in 64 bits so that it cannot wrap.
    if (uint64_t(offset) + bytes > mSize)
    {
        first.mSize = mSize - offset;
        second.mData = mData.get();
        second.mSize = bytes - first.mSize;
    }
    else
    {
        first.mSize = bytes;
        second = NAudioRegion();
    }
}

void NSoundRingBuffer::Unlock()
{
    NMutexLock lock(gListLock);
    if (mLocked)
        mFill.Unlock(mData.get());
    mLocked = false;
}

void NSoundRingBuffer::GetCursors(uint32_t& play, uint32_t& write)
{
    NMutexLock lock(gListLock);
    play = mPlayCursor;
    write = mWriteCursor;
}

NRingLateReads NSoundRingBuffer::TakeLateReads()
{
    NMutexLock lock(gListLock);
    return mFill.TakeLateReads();
}

void NSoundRingBuffer::SetPlaying(bool playing)
{
    NMutexLock lock(gListLock);
    mPlaying = playing;
}

void NSoundRingBuffer::SetLooping(bool looping)
{
    NMutexLock lock(gListLock);
    mLooping = looping;
}

bool NSoundRingBuffer::IsPlaying()
{
    NMutexLock lock(gListLock);
    return mPlaying;
}

NMutex& NSoundRingBuffer::GetListLock()
{
    return gListLock;
}

void NSoundRingBuffer::StepCursors(uint32_t length)
{
    // In a buffer of 1000 bytes, a step of 300 from 800 puts the write cursor at 100. The next
    // call finds it behind the play cursor and stops the buffer.
    if (mWriteCursor < mPlayCursor && !mLooping)
    {
        // The previous read ran past the end of a buffer that does not loop.
        mPlayCursor = 0;
        mPlaying = false;
        return;
    }
    mPlayCursor = mWriteCursor;
    // Converts device bytes to bytes of this buffer. For 4096 device bytes, an 8-bit mono buffer
    // at half the device rate gives 2048 for the channel, 1024 for the width and 512 for the rate.
    uint32_t bytes = length;
    if (mChannels != 2 && mChannels > 0 && mChannels <= 2)
        bytes = length / uint32_t(2 / mChannels);
    if (mBitsPerSample != 16)
        bytes = uint32_t(uint64_t(bytes) * uint32_t(mBitsPerSample > 0 ? mBitsPerSample : 0) >> 4);
    if (mSampleRate != kDeviceRate)
        bytes = uint32_t(uint64_t(bytes) * uint32_t(mSampleRate > 0 ? mSampleRate : 0) / kDeviceRate);
    // A read of a full lap or more leaves the write cursor on the play cursor, or at mSize if that
    // is 0. Lock and AddFrame therefore have to accept a cursor equal to mSize, and wrap it.
    if (bytes < mSize)
        mWriteCursor = (mPlayCursor + bytes) % mSize;
    else
        mWriteCursor = mPlayCursor ? mPlayCursor : mSize;
    // Only a looping buffer gets a read span; for others mReadBytes stays 0, which turns off the
    // span test in AddFrame and the clearing in EndRead.
    if (mLooping)
    {
        mReadBytes = bytes < mSize ? bytes : mSize;
        mReadSpan = mFill.BeginRead(mPlayCursor, mReadBytes);
    }
}

void NSoundRingBuffer::EndRead()
{
    if (mReadBytes > 0)
        mFill.EndRead(mData.get(), mReadBytes);
    mReadBytes = 0;
}

bool NSoundRingBuffer::AddFrame(uint32_t frame, float& left, float& right)
{
    const int32_t blockAlign = mChannels * mBitsPerSample / 8;
    int32_t factor = mSampleRate > 0 ? kDeviceRate / mSampleRate : 1;
    // A rate above the device's would divide by 0; no bus uses one.
    if (factor < 1)
        factor = 1;
    // At half the device rate the factor is 2, so output frame 5 lies at 2.5: halfway between the
    // buffer's frames 2 and 3.
    const float position = float(frame) / float(factor);
    const float whole = std::floor(position);
    const float fraction = position - whole;
    // Counted from the play cursor, like the span it is compared with.
    const uint64_t offset = uint64_t(whole) * uint32_t(blockAlign > 0 ? blockAlign : 0);
    // What the mixer did not write for this read plays as silence.
    if (mReadBytes > 0 && (offset < mReadSpan.mBegin || offset >= mReadSpan.mEnd))
        return true;
    uint64_t a = uint64_t(mPlayCursor) + offset;
    uint64_t b = a + uint32_t(blockAlign > 0 ? blockAlign : 0);
    if (a >= mSize)
    {
        // The end of a buffer that does not loop. Clearing mPlaying is what ends the frame loop in
        // MixAll, which ignores the result.
        if (!mLooping || mSize == 0)
        {
            mPlayCursor = 0;
            mPlaying = false;
            return false;
        }
        a %= mSize;
    }
    // The last frame of a looping buffer is interpolated towards its first, so the seam makes no
    // step.
    if (b >= mSize)
        b = mLooping && mSize ? b % mSize : 0;
    const int32_t step = mBitsPerSample / 8;
    const uint8_t* data = mData.get();
    const float leftA = ReadSample(data, mSize, uint32_t(a), mBitsPerSample, mChannels);
    const float rightA = ReadSample(data, mSize, uint32_t(a) + step, mBitsPerSample, mChannels);
    const float leftB = ReadSample(data, mSize, uint32_t(b), mBitsPerSample, mChannels);
    const float rightB = ReadSample(data, mSize, uint32_t(b) + step, mBitsPerSample, mChannels);
    float l = (leftA + fraction * (leftB - leftA)) * mVolume;
    float r = (rightA + fraction * (rightB - rightA)) * mVolume;
    // Pan only lowers the opposite side: -0.25 leaves the left as it is and takes the right to
    // 0.75.
    if (mPan < 0.0f)
        r *= 1.0f + mPan;
    else if (mPan > 0.0f)
        l *= 1.0f - mPan;
    left += l;
    right += r;
    return true;
}

void NSoundRingBuffer::MixAll(uint8_t* stream, uint32_t length)
{
    const uint32_t frames = length / 4;
    for (NSoundRingBuffer* buffer : gBuffers)
    {
        // Reset for stopped buffers as well, so that EndRead clears only what this callback read.
        buffer->mReadBytes = 0;
        if (buffer->mPlaying)
            buffer->StepCursors(length);
    }
    // Sums are kept as floats, so several loud buffers may pass the 16-bit range until Saturate.
    // Being static, the block is shared by all calls and depends on the list lock.
    static float mix[kDeviceReadFrames * 2];
    for (uint32_t start = 0; start < frames; start += kDeviceReadFrames)
    {
        const uint32_t count = frames - start < kDeviceReadFrames ? frames - start : kDeviceReadFrames;
        memset(mix, 0, sizeof(float) * 2 * count);
        for (NSoundRingBuffer* buffer : gBuffers)
        {
            for (uint32_t i = 0; i < count && buffer->mPlaying; ++i)
                buffer->AddFrame(start + i, mix[2 * i], mix[2 * i + 1]);
        }
        uint8_t* out = stream + 4 * start;
        for (uint32_t i = 0; i < 2 * count; ++i)
        {
            // Stored low byte first whatever the machine's byte order: -2 becomes FE FF.
            const uint16_t sample = uint16_t(Saturate(mix[i]));
            out[2 * i] = uint8_t(sample);
            out[2 * i + 1] = uint8_t(sample >> 8);
        }
    }
    // Bytes of a length that is no whole number of frames stay silent.
    memset(stream + 4 * frames, 0, length - 4 * frames);
    // Clearing waits until every block is mixed, because later blocks still read from the same
    // span.
    for (NSoundRingBuffer* buffer : gBuffers)
        buffer->EndRead();
}

bool NRingBufferOutput::Open()
{
    WriteLogLine("No sound device is installed; the game plays without sound");
    return false;
}

NAudioOutputBuffer* NRingBufferOutput::CreateBuffer(NAudioFormat& format, uint32_t size, bool /*muteWhenUnfocused*/)
{
    // StepCursors adds fewer than size bytes to a cursor of at most size, so this limit keeps its
    // sum below 2^32.
    if (size > kLongestBuffer)
        return nullptr;
    return NSoundRingBuffer::Create(size, format);
}
