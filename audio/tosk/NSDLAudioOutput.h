#pragma once
// The Marrowby_TOSK program's sound output: SDL's default playback device at
// 44100 Hz, signed 16-bit, stereo, in 1024-frame reads, whose callback (on
// SDL's audio thread) plays the buses' ring buffers through
// NAudioMgr::AudioCallback. The program makes one and installs it
// (NAudioMgr::SetOutput) before start-up; the audio manager opens it in
// initDevice and closes it when it is deleted. A device that cannot open is
// logged, and the buses mix on unheard.

#include "audio/NSoundRingBuffer.h"

#include <cstdint>

class NSDLAudioOutput : public NRingBufferOutput
{
public:
    bool Open() override;
    void Close() override;

private:
    uint32_t mDevice = 0; // SDL_AudioDeviceID; 0 while closed
};
