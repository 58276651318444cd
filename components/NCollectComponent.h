#pragma once
// Collecting roles: a collectable entity touched by a collector fires
// "OnCollected" through the script verb "trycollect". "Role" names the role
// ("collectable" or "collector", any case). Short name "Collect"; saves nothing.

#include "entity/NSerialComponent.h"

class NCollectComponent : public NRTTIClass<NSerialComponent, "NCollectComponent">
{
public:
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    bool bCollectable = false;
    bool bCollector = false;
};
