#pragma once
// The video settings as the renderer and its device read them.

class NRenderSettingsSource
{
public:
    virtual ~NRenderSettingsSource() = default;
    // Asked when a render target of the "ARGBHPM" format is made: true
    // selects the low-precision format.
    virtual bool UsesHighPerfMode() const = 0;
    // Whether presents wait for the display's vertical blank; a device that
    // fixes it when it starts or resets reads it then.
    virtual bool WantsVSync() const = 0;
};
