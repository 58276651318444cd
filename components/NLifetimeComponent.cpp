#include "components/NLifetimeComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NLifetimeComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Lifetime");
    return id;
}

void NLifetimeComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateLifetimeComponent(NEntity* entity)
{
    return FindOrCreateComponent<NLifetimeComponent>(entity);
}
