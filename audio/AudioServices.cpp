/*
 * Forwards the application's audio calls and the script verbs' sound calls to the one audio
 * manager. Two objects without state of their own, which live as long as the program, are put into
 * the service tables by address. Each forwarded call asks for the manager or its output anew, so
 * no pointer to it is kept here that Teardown could leave dangling. Installing only stores the
 * addresses; the device is opened later, when the application calls Init.
 */
#include "audio/AudioServices.h"

#include "app/NAppServices.h"
#include "audio/NAudioBus.h"
#include "audio/NAudioMgr.h"
#include "audio/NAudioOutput.h"
#include "entity/VerbServices.h"

namespace
{
// The audio manager behind the application's service table.
class NEngineAudio final : public NAudioServices
{
public:
    // Opens the device; the streaming thread's first pass waits on the manager
    // lock until the settings are stored.
    void Init(float masterVolume, float streamLength, float streamUpdatePercent, float streamWriteDelay,
              bool muteWhenUnfocused) override
    {
        NAudioMgr* audio = NAudioMgr::GetInstance();
        audio->initDevice();
        audio->SetMasterGain(masterVolume);
        audio->SetStreamLength(streamLength);
        audio->SetStreamUpdateFraction(streamUpdatePercent);
        audio->SetStreamWriteDelay(streamWriteDelay);
        audio->SetMuteWhenUnfocused(muteWhenUnfocused);
        // Gives back the lock that initDevice leaves held. A setter moved below this line could
        // reach the manager after the streaming thread's first pass.
        audio->Unlock();
        // Comes after the settings, because Started reports this flag.
        audio->SetInitialised(true);
    }
    bool Started() override { return NAudioMgr::GetInstance()->IsInitialised(); }
    float GetLongestStreamLength() override
    {
        // The output gives its limit in bytes; the bus turns it into seconds, allowing for its own
        // rounding to whole frames.
        return NAudioBus::LongestStreamFor(NAudioMgr::GetOutput().GetLongestBuffer());
    }
    void SetMasterVolume(float volume) override { NAudioMgr::GetInstance()->SetMasterGain(volume); }
    void SetBusVolume(NHashedString bus, float volume) override { NAudioMgr::GetInstance()->SetBusVolume(bus, volume); }
    void SetStreamWriteDelay(float seconds) override { NAudioMgr::GetInstance()->SetStreamWriteDelay(seconds); }
    void CreateBus(NHashedString bus) override { NAudioMgr::GetInstance()->CreateBus(bus); }
    void ReleaseAllSounds() override { NAudioMgr::GetInstance()->ReleaseAllSounds(); }
    // Leaves the manager in place; Teardown is what destroys it.
    void StopThread() override { NAudioMgr::GetInstance()->RequestStop(); }
    void Teardown() override { NAudioMgr::DestroyInstance(); }
};

NEngineAudio gEngineAudio;

// The script verbs' sounds.
class NEngineAudioVerbs final : public NAudioVerbServices
{
public:
    uint32_t PlaySound(NHashedString sound, NHashedString bus, float fadeIn) override
    {
        return NAudioMgr::GetInstance()->PlaySound(sound, bus, fadeIn);
    }

    void SetVoiceVolume(uint32_t voice, float volume, float seconds) override
    {
        NAudioMgr::GetInstance()->SetVoiceVolume(voice, volume, seconds);
    }
};

NEngineAudioVerbs gEngineAudioVerbs;
} // namespace

void InstallAudioServices(NAppServices& services)
{
    services.audio = &gEngineAudio;
}

void InstallAudioVerbServices()
{
    GetVerbServices().audio = &gEngineAudioVerbs;
}
