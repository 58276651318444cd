#include "physics/NPhysicsComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NPhysicsComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Physics");
    return id;
}

void NPhysicsComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreatePhysicsComponent(NEntity* entity)
{
    return FindOrCreateComponent<NPhysicsComponent>(entity);
}
