#pragma once
// Sprites and their palettes. Short name "Sprite": the name of its saved state.

#include "entity/NSerialComponent.h"

class NSpriteComponent : public NRTTIClass<NSerialComponent, "NSpriteComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
