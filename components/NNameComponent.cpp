#include "components/NNameComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NNameComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Name");
    return id;
}

void NNameComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateNameComponent(NEntity* entity)
{
    return FindOrCreateComponent<NNameComponent>(entity);
}
