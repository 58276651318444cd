#pragma once
// Mana values for the game: current within 0 .. maximum ("Max" applies
// before "Default"). Short name "Mana"; saves nothing.

#include "entity/NSerialComponent.h"

#include <cstdint>

class NManaComponent : public NRTTIClass<NSerialComponent, "NManaComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    int32_t Current = 3;
    int32_t Maximum = 3;
};
