#pragma once
// The input recorder as the engine keys and the overlay reach it. Main thread only.

#include <cstdint>

class NRecorderServices
{
public:
    virtual bool Active(float* outStep) = 0; // recording or playing
    virtual int32_t Mode() = 0;              // 0 idle, 1 recording, 2 playing
    virtual void SetStep(float step) = 0;
    virtual void ToggleRecording() = 0;
    virtual void TogglePlayback() = 0;

protected:
    ~NRecorderServices() = default;
};
