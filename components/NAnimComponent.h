#pragma once
// Animation sequences. Short name "Anim": the name of its saved state.

#include "entity/NSerialComponent.h"

class NAnimComponent : public NRTTIClass<NSerialComponent, "NAnimComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
