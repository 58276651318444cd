#pragma once
// Localized texts of the entity. Short name "LocProxy": the name of its saved state.

#include "entity/NSerialComponent.h"

class NLocProxyComponent : public NRTTIClass<NSerialComponent, "NLocProxyComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
