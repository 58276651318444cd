#include "components/NWalkComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NWalkComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Walk");
    return id;
}

void NWalkComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateWalkComponent(NEntity* entity)
{
    return FindOrCreateComponent<NWalkComponent>(entity);
}
