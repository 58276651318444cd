#include "components/NFrobComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NFrobComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Frob");
    return id;
}

void NFrobComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateFrobComponent(NEntity* entity)
{
    return FindOrCreateComponent<NFrobComponent>(entity);
}
