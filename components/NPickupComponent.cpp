#include "components/NPickupComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NPickupComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Pickup");
    return id;
}

void NPickupComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreatePickupComponent(NEntity* entity)
{
    return FindOrCreateComponent<NPickupComponent>(entity);
}
