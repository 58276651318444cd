#pragma once
// Build-time settings of the entity. Short name "EarlyBuild": the name of its saved state.

#include "entity/NSerialComponent.h"

class NEarlyBuildComponent : public NRTTIClass<NSerialComponent, "NEarlyBuildComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
