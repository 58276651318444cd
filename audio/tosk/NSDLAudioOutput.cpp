/*
 * Opens SDL's default playback device and has its callback pull the mix from NAudioMgr until
 * Close.
 */
#include "audio/tosk/NSDLAudioOutput.h"

#include "audio/NAudioMgr.h"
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

bool NSDLAudioOutput::Open()
{
    SDL_AudioSpec wanted = {};
    wanted.freq = kDeviceRate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = Uint16(kDeviceReadFrames);
    wanted.callback = &DeviceCallback;
    wanted.userdata = nullptr;
    SDL_AudioSpec obtained = {};
    // The last 0 allows no format changes: SDL converts for the hardware itself, so the callback
    // gets the wanted format.
    mDevice = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (mDevice == 0)
    {
        char line[512];
        snprintf(line, sizeof(line), "No audio device could be opened (%s); the game plays without sound",
                 SDL_GetError());
        WriteLogLine(line);
        return false;
    }
    // SDL opens devices paused; without this the callback would never run.
    SDL_PauseAudioDevice(mDevice, 0);
    return true;
}

void NSDLAudioOutput::Close()
{
    // The zeroed id makes a second Close do nothing.
    if (mDevice != 0)
        SDL_CloseAudioDevice(mDevice);
    mDevice = 0;
}
