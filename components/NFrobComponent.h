#pragma once
// Whether the entity can be used. Short name "Frob": the name of its saved state.

#include "entity/NSerialComponent.h"

class NFrobComponent : public NRTTIClass<NSerialComponent, "NFrobComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
