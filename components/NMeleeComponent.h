#pragma once
// Close attacks. Short name "Melee": the name of its saved state.

#include "entity/NSerialComponent.h"

class NMeleeComponent : public NRTTIClass<NSerialComponent, "NMeleeComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
