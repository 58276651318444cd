#pragma once
// The entity's transform, velocity and acceleration. Short name "Spatial": the name of its saved state.

#include "entity/NSerialComponent.h"

class NSpatialComponent : public NRTTIClass<NSerialComponent, "NSpatialComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
