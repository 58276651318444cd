#pragma once
// The Marrowby program's sound output: the audio manager plays through
// DirectSound (our DirectSound over SDL2, DSound.h) with one looping
// secondary buffer per audio bus. Opening asks for the priority level on the
// game window (SetGameWindow, told by the window layer before the audio
// starts); a failing step shows the "DirectSound Initialization Error" box
// and leaves the manager without a device and without a streaming thread.
// The program makes one, installs it (NAudioMgr::SetOutput) before start-up
// and removes it after shutdown. Main thread, except the buffers (the
// streaming thread, under the manager lock).

#include "audio/NAudioOutput.h"
#include "d3d9/layer/dsound/DSound.h"

// The format a bus asks for, and the wave-format record filled from it.
struct NSoundBufferFormat
{
    int32_t mChannels = 0;
    int32_t mBitsPerSample = 0;
    int32_t mSampleRate = 0;
    WAVEFORMATEX mWave = {};
};

// Fills the wave-format record from the three integers and the description
// from it: position reporting always, global focus unless the program mutes
// when unfocused.
void FillSoundBufferDesc(NSoundBufferFormat& format, DWORD bytes, bool muteWhenUnfocused, DSBUFFERDESC& desc);

class NDirectSoundOutput : public NAudioOutput
{
public:
    ~NDirectSoundOutput() override;

    void SetGameWindow(HWND window) { mWindow = window; }

    // The device steps in order: create, priority level, capabilities,
    // speaker configuration.
    bool Open() override;
    void Close() override;
    bool StreamsWithoutDevice() const override { return false; }
    uint32_t GetLongestBuffer() const override { return DSBSIZE_MAX; }
    // A silent IDirectSoundBuffer8 behind the bus's buffer; null, with the
    // result kept, when a step fails.
    NAudioOutputBuffer* CreateBuffer(NAudioFormat& format, uint32_t size, bool muteWhenUnfocused) override;

    IDirectSound8* GetDevice() const { return mDevice; }
    HRESULT GetLastResult() const { return mLastResult; }
    const DSCAPS& GetCaps() const { return mCaps; }
    DWORD GetSpeakerConfig() const { return mSpeakerConfig; }

private:
    void ReportFailure(int line) const;

    HWND mWindow = nullptr;
    IDirectSound8* mDevice = nullptr;
    HRESULT mLastResult = DS_OK;
    DSCAPS mCaps = {};
    DWORD mSpeakerConfig = 0;
};
