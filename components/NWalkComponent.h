#pragma once
// Walking. Short name "Walk": the name of its saved state.

#include "entity/NSerialComponent.h"

class NWalkComponent : public NRTTIClass<NSerialComponent, "NWalkComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
