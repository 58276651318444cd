// The SDL2 output device of the Marrowby_TOSK program: one playback device
// at 44100 Hz, signed 16-bit, stereo, whose callback plays the buses' ring
// buffers. It is the audio manager's output unless a program installs
// another.

#include "audio/NAudioMgr.h"
#include "audio/NAudioOutput.h"
#include "audio/NSoundRingBuffer.h"
#include "core/NLog.h"

#include <SDL.h>

#include <cstdio>

namespace
{
void SDLCALL DeviceCallback(void* userData, Uint8* stream, int length)
{
    NAudioMgr::AudioCallback(userData, stream, length);
}

class NSDLAudioOutput : public NAudioOutput
{
public:
    bool Open() override
    {
        SDL_AudioSpec wanted = {};
        wanted.freq = 44100;
        wanted.format = AUDIO_S16LSB;
        wanted.channels = 2;
        wanted.samples = 1024;
        wanted.callback = &DeviceCallback;
        wanted.userdata = nullptr;
        SDL_AudioSpec obtained = {};
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (mDevice == 0)
        {
            char line[512];
            snprintf(line, sizeof(line), "No audio device could be opened (%s); the game plays without sound",
                     SDL_GetError());
            WriteLogLine(line);
            return false;
        }
        SDL_PauseAudioDevice(mDevice, 0);
        return true;
    }

    void Close() override
    {
        if (mDevice != 0)
            SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
    }

    // The buses mix on, so voices advance as they would be heard.
    bool StreamsWithoutDevice() const override { return true; }

    NAudioOutputBuffer* CreateBuffer(NAudioFormat& format, uint32_t size, bool) override
    {
        return NSoundRingBuffer::Create(size, format);
    }

private:
    SDL_AudioDeviceID mDevice = 0;
};

NAudioOutput* gOutput = nullptr;
} // namespace

void NAudioMgr::SetOutput(NAudioOutput* output)
{
    gOutput = output;
}

NAudioOutput& NAudioMgr::GetOutput()
{
    static NSDLAudioOutput sdlOutput;
    return gOutput ? *gOutput : sdlOutput;
}

void NAudioMgr::AudioCallback(void* /*userData*/, uint8_t* stream, int length)
{
    if (!stream || length <= 0)
        return;
    NMutexLock lock(NSoundRingBuffer::GetListLock());
    NSoundRingBuffer::MixAll(stream, uint32_t(length));
}
