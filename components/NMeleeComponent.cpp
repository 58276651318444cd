#include "components/NMeleeComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NMeleeComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Melee");
    return id;
}

void NMeleeComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateMeleeComponent(NEntity* entity)
{
    return FindOrCreateComponent<NMeleeComponent>(entity);
}
