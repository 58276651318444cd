#pragma once
// A shield marker for the game; no data. Short name "Shield"; saves nothing.

#include "entity/NSerialComponent.h"

class NShieldComponent : public NRTTIClass<NSerialComponent, "NShieldComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
