#pragma once
// Pop-ups shown by the entity. Short name "Popup": the name of its saved state.

#include "entity/NSerialComponent.h"

class NPopupComponent : public NRTTIClass<NSerialComponent, "NPopupComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
