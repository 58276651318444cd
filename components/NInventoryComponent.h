#pragma once
// Items carried. Short name "Inventory": the name of its saved state.

#include "entity/NSerialComponent.h"

class NInventoryComponent : public NRTTIClass<NSerialComponent, "NInventoryComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
