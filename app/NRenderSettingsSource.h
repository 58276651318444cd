#pragma once
// The renderer asks this when it creates a render target of the "ARGBHPM"
// format: true selects the low-precision format.

class NRenderSettingsSource
{
public:
    virtual ~NRenderSettingsSource() = default;
    virtual bool UsesHighPerfMode() const = 0;
};
