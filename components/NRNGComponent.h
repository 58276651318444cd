#pragma once
// Named random number generators. Short name "RNG": the name of its saved state.

#include "entity/NSerialComponent.h"

class NRNGComponent : public NRTTIClass<NSerialComponent, "NRNGComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
