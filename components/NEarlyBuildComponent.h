#pragma once
// Marks the saved state of an entity with a run-time GUID (either of the two
// top bits set) with "NoKill" "true". Short name "EarlyBuild".

#include "entity/NSerialComponent.h"

class NEarlyBuildComponent : public NRTTIClass<NSerialComponent, "NEarlyBuildComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
