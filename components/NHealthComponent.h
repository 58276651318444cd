#pragma once
// Health, shield and damage. Short name "Health": the name of its saved state.

#include "entity/NSerialComponent.h"

class NHealthComponent : public NRTTIClass<NSerialComponent, "NHealthComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
