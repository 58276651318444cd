#pragma once
// A camera following the entity. Short name "Camera": the name of its saved state.

#include "entity/NSerialComponent.h"

class NCameraComponent : public NRTTIClass<NSerialComponent, "NCameraComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
