#include "physics/NCollisionComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NCollisionComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Collision");
    return id;
}

void NCollisionComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateCollisionComponent(NEntity* entity)
{
    return FindOrCreateComponent<NCollisionComponent>(entity);
}

void DisableEntityCollision(NEntity* /*entity*/)
{
    // The collision component holds no primitives until collision shapes exist.
}
