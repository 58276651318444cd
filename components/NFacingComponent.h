#pragma once
// The direction the entity faces. Short name "Facing": the name of its saved state.

#include "entity/NSerialComponent.h"

class NFacingComponent : public NRTTIClass<NSerialComponent, "NFacingComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
