#pragma once
// The side an entity is on. Short name "Allegiance": the name of its saved state.

#include "entity/NSerialComponent.h"

class NAllegianceComponent : public NRTTIClass<NSerialComponent, "NAllegianceComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
