#pragma once
// Riding on a base entity and carrying riders. Short name "Basing": the name of its saved state.

#include "entity/NSerialComponent.h"

class NBasingComponent : public NRTTIClass<NSerialComponent, "NBasingComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
