#pragma once
// The entity's name. Short name "Name": the name of its saved state.

#include "entity/NSerialComponent.h"

class NNameComponent : public NRTTIClass<NSerialComponent, "NNameComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
