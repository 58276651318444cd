#pragma once
// A chain of handling entities. Short name "Handler": the name of its saved state.

#include "entity/NSerialComponent.h"

class NHandlerComponent : public NRTTIClass<NSerialComponent, "NHandlerComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
