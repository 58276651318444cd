#pragma once
// The named controls and their bindings. Main thread only.

#include "core/NHashedString.h"

class NControlServices
{
public:
    // phase: the tick group of the frame loop's phase, kFrameGroup or kFixedStepGroup.
    virtual void Update(float delta, float time, int phase) = 0;
    virtual bool Pressed(NHashedString group, NHashedString control) = 0;
    virtual void CreateControls() = 0;
    virtual void BindDefaults() = 0;
    // This program's bindings file, in the Config folder.
    virtual const char* BindingsFileName() = 0;
    virtual void LoadBindings(const char* path) = 0;
    virtual void WriteBindings(const char* path) = 0;

protected:
    ~NControlServices() = default;
};
