#include "components/NAllegianceComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NAllegianceComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Allegiance");
    return id;
}

void NAllegianceComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateAllegianceComponent(NEntity* entity)
{
    return FindOrCreateComponent<NAllegianceComponent>(entity);
}
