#pragma once
// Sounds of the entity. Short name "Audio": the name of its saved state.

#include "entity/NSerialComponent.h"

class NAudioComponent : public NRTTIClass<NSerialComponent, "NAudioComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
