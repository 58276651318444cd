#pragma once
// A posture value for the game to read. Short name "Posture" (alias "Crouch");
// its state is saved under "Crouch" as "MyPosture".

#include "entity/NSerialComponent.h"

#include <cstdint>

class NPostureComponent : public NRTTIClass<NSerialComponent, "NPostureComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    int32_t MyPosture = 0;
};
