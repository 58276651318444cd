#pragma once
// Script functions and the load-time script lists of the entity. Short name "Script": the name of its saved state.

#include "entity/NSerialComponent.h"

class NScriptComponent : public NRTTIClass<NSerialComponent, "NScriptComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
