#include "components/NCheckpointComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NCheckpointComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Checkpoint");
    return id;
}

void NCheckpointComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateCheckpointComponent(NEntity* entity)
{
    return FindOrCreateComponent<NCheckpointComponent>(entity);
}
