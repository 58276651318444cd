#pragma once
// Spawning other entities. Short name "Spawn": the name of its saved state.

#include "entity/NSerialComponent.h"

class NSpawnComponent : public NRTTIClass<NSerialComponent, "NSpawnComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
