#pragma once
// Checkpoints reported to the game. Short name "Checkpoint": the name of its saved state.

#include "entity/NSerialComponent.h"

class NCheckpointComponent : public NRTTIClass<NSerialComponent, "NCheckpointComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
