#pragma once
// The giving side of a dialog. Short name "DialogProvider": the name of its saved state.

#include "entity/NSerialComponent.h"

class NDialogProviderComponent : public NRTTIClass<NSerialComponent, "NDialogProviderComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
