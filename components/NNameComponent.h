#pragma once
// A name for the game. Short name "Name"; saves "MyName".

#include "entity/NSerialComponent.h"

class NNameComponent : public NRTTIClass<NSerialComponent, "NNameComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    NHashedString MyName = gNullNameId;
};
