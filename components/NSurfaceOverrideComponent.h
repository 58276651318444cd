#pragma once
// Surface kind overrides. Short name "SurfaceOverride": the name of its saved state.

#include "entity/NSerialComponent.h"

class NSurfaceOverrideComponent : public NRTTIClass<NSerialComponent, "NSurfaceOverrideComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
