#pragma once
// A switch that the script verb "frob" turns on ("enable") and off
// ("disable"), and an offset for the game. Short name "Frob"; saves
// "bFrobbable" only while it is off.

#include "entity/NSerialComponent.h"

class NFrobComponent : public NRTTIClass<NSerialComponent, "NFrobComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    float Offset = 0.0f;
    bool bFrobbable = true;
};
