#pragma once
// Movement: speed, jumps, gravity, ground contact. Short name "Physics": the name of its saved state.

#include "entity/NSerialComponent.h"

class NPhysicsComponent : public NRTTIClass<NSerialComponent, "NPhysicsComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
