#pragma once
// Pushing other entities. Short name "Pusher": the name of its saved state.

#include "entity/NSerialComponent.h"

class NPusherComponent : public NRTTIClass<NSerialComponent, "NPusherComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
