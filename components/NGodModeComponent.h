#pragma once
// Invulnerability. Short name "GodMode": the name of its saved state.

#include "entity/NSerialComponent.h"

class NGodModeComponent : public NRTTIClass<NSerialComponent, "NGodModeComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
