#pragma once
// A limited life. Short name "Lifetime": the name of its saved state.

#include "entity/NSerialComponent.h"

class NLifetimeComponent : public NRTTIClass<NSerialComponent, "NLifetimeComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
