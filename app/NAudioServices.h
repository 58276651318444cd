#pragma once
// The audio device, its volumes and buses, as the application framework
// drives them. Main thread only.

#include "core/NHashedString.h"

class NAudioServices
{
public:
    // Opens the device and starts the streaming thread with the settings stored.
    virtual void Init(float masterVolume, float streamLength, float streamUpdatePercent, float streamWriteDelay,
                      bool muteWhenUnfocused) = 0;
    virtual bool Started() = 0;
    // Seconds of sound the device's longest buffer holds.
    virtual float GetLongestStreamLength() = 0;
    virtual void SetMasterVolume(float volume) = 0;
    virtual void SetBusVolume(NHashedString bus, float volume) = 0;
    virtual void SetStreamWriteDelay(float seconds) = 0;
    virtual void CreateBus(NHashedString bus) = 0;
    virtual void ReleaseAllSounds() = 0;
    virtual void StopThread() = 0;
    virtual void Teardown() = 0;

protected:
    ~NAudioServices() = default;
};
