#pragma once
// Mana. Short name "Mana": the name of its saved state.

#include "entity/NSerialComponent.h"

class NManaComponent : public NRTTIClass<NSerialComponent, "NManaComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
