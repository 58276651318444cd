#pragma once
// Being picked up and carried. Short name "Pickup": the name of its saved state.

#include "entity/NSerialComponent.h"

class NPickupComponent : public NRTTIClass<NSerialComponent, "NPickupComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
