#include "components/NHealthComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NHealthComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Health");
    return id;
}

void NHealthComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateHealthComponent(NEntity* entity)
{
    return FindOrCreateComponent<NHealthComponent>(entity);
}
