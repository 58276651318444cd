#pragma once
// The receiving side of a dialog. Short name "DialogConsumer": the name of its saved state.

#include "entity/NSerialComponent.h"

class NDialogConsumerComponent : public NRTTIClass<NSerialComponent, "NDialogConsumerComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
