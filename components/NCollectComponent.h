#pragma once
// Collecting and being collected. Short name "Collect": the name of its saved state.

#include "entity/NSerialComponent.h"

class NCollectComponent : public NRTTIClass<NSerialComponent, "NCollectComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
