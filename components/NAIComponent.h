#pragma once
// Behaviour of computer-driven entities. Short name "AI": the name of its saved state.

#include "entity/NSerialComponent.h"

class NAIComponent : public NRTTIClass<NSerialComponent, "NAIComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
