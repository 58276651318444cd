#pragma once
// Tags that scripts look entities up by. Short name "Tag": the name of its saved state.

#include "entity/NSerialComponent.h"

class NTagComponent : public NRTTIClass<NSerialComponent, "NTagComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
