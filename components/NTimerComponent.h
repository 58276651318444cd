#pragma once
// Named timers. Short name "Timer": the name of its saved state.

#include "entity/NSerialComponent.h"

class NTimerComponent : public NRTTIClass<NSerialComponent, "NTimerComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
