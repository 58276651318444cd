#include "components/NRespawnComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NRespawnComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Respawn");
    return id;
}

void NRespawnComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateRespawnComponent(NEntity* entity)
{
    return FindOrCreateComponent<NRespawnComponent>(entity);
}

void SetRespawnDefinitions(NEntity* entity, const NArray<NHashedString>& definitions)
{
    if (definitions.GetCount() == 0)
        return;
    if (NRespawnComponent* respawn = GetComponent<NRespawnComponent>(entity))
        respawn->SetDefinitions(definitions);
}
