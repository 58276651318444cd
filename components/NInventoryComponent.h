#pragma once
// Entities the entity holds; it owns them and deletes them with itself.
// Nothing in the engine adds to it. Short name "Inventory"; saves nothing.

#include "core/NArray.h"
#include "entity/NSerialComponent.h"

class NEntity;

class NInventoryComponent : public NRTTIClass<NSerialComponent, "NInventoryComponent">
{
public:
    ~NInventoryComponent() override;

    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    NArray<NEntity*> Items; // owned
};
