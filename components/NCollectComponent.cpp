#include "components/NCollectComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NCollectComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Collect");
    return id;
}

void NCollectComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateCollectComponent(NEntity* entity)
{
    return FindOrCreateComponent<NCollectComponent>(entity);
}
