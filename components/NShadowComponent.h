#pragma once
// The entity's shadow. Short name "Shadow": the name of its saved state.

#include "entity/NSerialComponent.h"

class NShadowComponent : public NRTTIClass<NSerialComponent, "NShadowComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
