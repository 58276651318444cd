#pragma once
// The input devices' life and frame as the application framework drives them.
// Main thread only.

class NInputServices
{
public:
    virtual void Init() = 0; // makes the input handler, builds its key-text table
    virtual void Deinit() = 0;
    // The frame's device snapshot: poll, baseline resync, mouse override,
    // mouse curve and pad fix-ups.
    virtual void Frame(float engineDelta) = 0;
    // Two polls of no time, so the current and previous snapshots agree, then
    // the control registry's input kind from the open device.
    virtual void Settle() = 0;
    virtual void SetMouseSettings(float scale, float acceleration, float pivot) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void FocusGained() = 0;
    virtual void RaiseMouseOverride() = 0;
    // Recorder, controls, input handler, translations.
    virtual void Teardown() = 0;

protected:
    ~NInputServices() = default;
};
