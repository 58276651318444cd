#include "components/NSpawnComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NSpawnComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Spawn");
    return id;
}

void NSpawnComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateSpawnComponent(NEntity* entity)
{
    return FindOrCreateComponent<NSpawnComponent>(entity);
}
