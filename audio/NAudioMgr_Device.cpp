// The SDL2 output device of the Marrowby_TOSK program: one playback device
// at 44100 Hz, signed 16-bit, stereo, whose callback plays the buses' buffers.

#include "audio/NAudioMgr.h"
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
} // namespace

void NAudioMgr::AudioCallback(void* /*userData*/, uint8_t* stream, int length)
{
    if (!stream || length <= 0)
        return;
    NMutexLock lock(NSoundRingBuffer::GetListLock());
    NSoundRingBuffer::MixAll(stream, uint32_t(length));
}

uint32_t NAudioMgr::OpenDevice()
{
    SDL_AudioSpec wanted = {};
    wanted.freq = 44100;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = 1024;
    wanted.callback = &DeviceCallback;
    wanted.userdata = nullptr;
    SDL_AudioSpec obtained = {};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0)
    {
        char line[512];
        snprintf(line, sizeof(line), "No audio device could be opened (%s); the game plays without sound",
                 SDL_GetError());
        WriteLogLine(line);
        return 0;
    }
    SDL_PauseAudioDevice(device, 0);
    return device;
}

void NAudioMgr::CloseDevice(uint32_t device)
{
    if (device != 0)
        SDL_CloseAudioDevice(device);
}
