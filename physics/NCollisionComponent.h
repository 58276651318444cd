#pragma once
// Collision and its primitives. Short name "Collision": the name of its saved state.

#include "entity/NSerialComponent.h"

class NCollisionComponent : public NRTTIClass<NSerialComponent, "NCollisionComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
