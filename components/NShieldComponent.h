#pragma once
// A shield. Short name "Shield": the name of its saved state.

#include "entity/NSerialComponent.h"

class NShieldComponent : public NRTTIClass<NSerialComponent, "NShieldComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
