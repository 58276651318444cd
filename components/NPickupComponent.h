#pragma once
// Being picked up: the entity rides 1.8 units above its carrier, hard
// attached, with its physics off and its shadow following it again, and the
// sound "Pickup" plays at volume 0.8 on the effects bus. Without basing
// components on both sides nothing happens. Short name "Pickup"; saves nothing.

#include "entity/NSerialComponent.h"

class NEntity;

class NPickupComponent : public NRTTIClass<NSerialComponent, "NPickupComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    void PickUp(NEntity* carrier);
};
