#pragma once
// Attaching the entity to another. Short name "Attachment": the name of its saved state.

#include "entity/NSerialComponent.h"

class NAttachmentComponent : public NRTTIClass<NSerialComponent, "NAttachmentComponent">
{
public:
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;
};
