#pragma once
// Posture: standing or crouching. Short name "Crouch": the name of its saved state.

#include "entity/NSerialComponent.h"

class NPostureComponent : public NRTTIClass<NSerialComponent, "NPostureComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
