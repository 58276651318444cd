#include "components/NRNGComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NRNGComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("RNG");
    return id;
}

void NRNGComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateRNGComponent(NEntity* entity)
{
    return FindOrCreateComponent<NRNGComponent>(entity);
}
