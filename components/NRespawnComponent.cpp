/*
 * Strips an entity of its components and builds them again from a remembered definition list,
 * which SetRespawnDefinitions supplies to entities that have this component.
 */
#include "components/NRespawnComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"

NHashedString NRespawnComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Respawn");
    return id;
}

void NRespawnComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NRespawnComponent::Respawn()
{
    NEntity* entity = GetOwner();
    if (entity == nullptr || mDefinitions.GetCount() == 0)
        return;
    // This component goes with the others: keep what the rebuild needs.
    const NArray<NHashedString> definitions = mDefinitions;
    // This deletes the object whose method is running, so from here on only the locals entity and
    // definitions may be used, and no member.
    entity->DeleteComponents();
    CreateComponentsFromDefinitions(entity, definitions);
    FinishEntitySpawn(entity, definitions, NHandle());
}

void SetRespawnDefinitions(NEntity* entity, const NArray<NHashedString>& definitions)
{
    if (definitions.GetCount() == 0)
        return;
    if (NRespawnComponent* respawn = GetComponent<NRespawnComponent>(entity))
        respawn->SetDefinitions(definitions);
}
