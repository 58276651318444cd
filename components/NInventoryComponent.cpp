/*
 * Destroying the component deletes the entities it holds, so an item deleted elsewhere must leave
 * the list first.
 */
#include "components/NInventoryComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"

NInventoryComponent::~NInventoryComponent()
{
    for (NEntity* item : Items)
        DeleteEntity(item);
}

NHashedString NInventoryComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Inventory");
    return id;
}

void NInventoryComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}
