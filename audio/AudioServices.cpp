#include "audio/AudioServices.h"

#include "app/NAppServices.h"
#include "audio/NAudioMgr.h"
#include "entity/VerbServices.h"

namespace
{
// Opens the device; the streaming thread's first pass waits on the manager
// lock until the settings are stored.
void AudioInit(float masterVolume, float streamLength, float streamUpdatePercent, float streamWriteDelay,
               bool muteWhenUnfocused)
{
    NAudioMgr* audio = NAudioMgr::GetInstance();
    audio->initDevice();
    audio->SetMasterGain(masterVolume);
    audio->SetStreamLength(streamLength);
    audio->SetStreamUpdateFraction(streamUpdatePercent);
    audio->SetStreamWriteDelay(streamWriteDelay);
    audio->SetMuteWhenUnfocused(muteWhenUnfocused);
    audio->Unlock();
    audio->SetInitialised(true);
}

bool AudioStarted()
{
    return NAudioMgr::GetInstance()->IsInitialised();
}

void SetMasterVolume(float volume)
{
    NAudioMgr::GetInstance()->SetMasterGain(volume);
}

void SetBusVolume(NHashedString bus, float volume)
{
    NAudioMgr::GetInstance()->SetBusVolume(bus, volume);
}

void SetStreamWriteDelay(float seconds)
{
    NAudioMgr::GetInstance()->SetStreamWriteDelay(seconds);
}

void CreateAudioBus(NHashedString bus)
{
    NAudioMgr::GetInstance()->CreateBus(bus);
}

void ReleaseAllSounds()
{
    NAudioMgr::GetInstance()->ReleaseAllSounds();
}

void StopAudioThread()
{
    NAudioMgr::GetInstance()->RequestStop();
}

void TeardownAudio()
{
    NAudioMgr::DestroyInstance();
}

uint32_t PlaySound(NHashedString sound, NHashedString bus, float fadeIn)
{
    return NAudioMgr::GetInstance()->PlaySound(sound, bus, fadeIn);
}

void SetVoiceVolume(uint32_t voice, float volume, float seconds)
{
    NAudioMgr::GetInstance()->SetVoiceVolume(voice, volume, seconds);
}
} // namespace

void InstallAudioServices(NAppServices& services)
{
    services.audioInit = &AudioInit;
    services.audioStarted = &AudioStarted;
    services.setMasterVolume = &SetMasterVolume;
    services.setBusVolume = &SetBusVolume;
    services.setStreamWriteDelay = &SetStreamWriteDelay;
    services.createAudioBus = &CreateAudioBus;
    services.releaseAllSounds = &ReleaseAllSounds;
    services.stopAudioThread = &StopAudioThread;
    services.teardownAudio = &TeardownAudio;

    NVerbServices& verbs = GetVerbServices();
    verbs.playSound = &PlaySound;
    verbs.setVoiceVolume = &SetVoiceVolume;
}
