#pragma once
// A named mixing channel: its voices are mixed, run through its one filter and
// scaled by its volume into its looping output buffer on every pass of the
// "Streaming Thread" (NAudioMgr::Mix).
//
// Ownership: the manager owns its buses (deleted by DeleteAllBuses); a bus owns
// its output buffer and its filter, not its voices. Threads: changed and mixed
// under the manager lock.

#include "audio/NAudioObject.h"
#include "core/NArray.h"
#include "core/NHashedString.h"
#include "core/NMovingAverage.h"

#include <cstdint>

class NAudioFilter;
class NAudioOutput;
class NAudioOutputBuffer;
class NVoice;

class NAudioBus : public NAudioObject, public NAudioBuffer
{
public:
    // The output buffer, from output, holds streamLength seconds of 44100 Hz
    // 16-bit stereo, plays and loops from now on. Without a buffer (the
    // device made none) the bus mixes nothing.
    NAudioBus(NHashedString name, float streamLength, NAudioOutput& output, bool muteWhenUnfocused);
    ~NAudioBus() override;

    // Bytes for streamLength seconds of the bus's format, whole frames: 0
    // for no length (NaN among them), at most what 32 bits count.
    static uint32_t BufferSizeFor(float streamLength);
    // The longest stream length whose buffer holds at most bytes (fewer than
    // 32 bits count): the last float that BufferSizeFor keeps within them.
    static float LongestStreamFor(uint32_t bytes);

    // The bus keeps no samples of its own.
    NAudioRegion GetBuffer() override { return NAudioRegion(); }

    NHashedString GetName() const { return mName; }
    float GetVolume() const { return mVolume; }
    // Clamped to [0, 1]; at or below 0 (and NaN) gives 0.
    void SetVolume(float volume);
    const NAudioFormat& GetFormat() const { return mFormat; }
    uint32_t GetBufferSize() const { return mBufferSize; }
    NAudioOutputBuffer* GetOutput() const { return mOutput; }
    NArray<NVoice*>& GetVoices() { return mVoices; }
    NAudioFilter* GetFilter() const { return mFilter; }
    // Takes ownership, deleting the filter it replaces; the caller holds the
    // manager lock.
    void SetFilter(NAudioFilter* filter);

private:
    friend class NAudioMgr; // the mixing step keeps its cursors and averages here

    NHashedString mName;
    float mVolume = 1.0f;
    NAudioFormat mFormat;
    uint32_t mBufferSize;
    NAudioOutputBuffer* mOutput;
    NArray<NVoice*> mVoices; // in attachment order, not owned
    NAudioFilter* mFilter = nullptr;
    uint32_t mLastPlayCursor = 0;
    uint32_t mLastWriteCursor = 0;
    uint32_t mWritePosition = 0;
    NMovingAverage mPlayAdvance;
    NMovingAverage mWriteAdvance;
    uint32_t mLateReads = 0; // device reads that played silence, seen by the last mix
    uint32_t mAhead = 0;     // bytes the last mix left written beyond the write cursor
    uint64_t mLastReadAt = 0; // when the device last read the buffer (PlatformCounter), 0: never
};
