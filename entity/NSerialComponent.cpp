/*
 * Default post-load step and GUID test for components whose state is saved.
 */
#include "entity/NSerialComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/NGUIDComponent.h"

void NSerialComponent::PostLoad(NHandle /*spawner*/, bool /*restored*/)
{
}

bool NSerialComponent::HasGUID(uint32_t guid)
{
    const NGUIDComponent* guidComponent = Cast<NGUIDComponent>(this);
    // Without a GUID component nothing matches, not even kNoGuid.
    return guidComponent != nullptr && guidComponent->GetGuid() == guid;
}
