#include "components/NManaComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NManaComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Mana");
    return id;
}

void NManaComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateManaComponent(NEntity* entity)
{
    return FindOrCreateComponent<NManaComponent>(entity);
}
