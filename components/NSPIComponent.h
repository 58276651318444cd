#pragma once
// Spatial interest of the entity. Short name "SPI": the name of its saved state.

#include "entity/NSerialComponent.h"

class NSPIComponent : public NRTTIClass<NSerialComponent, "NSPIComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
