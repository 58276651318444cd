#include "components/NFacingComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NFacingComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Facing");
    return id;
}

void NFacingComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateFacingComponent(NEntity* entity)
{
    return FindOrCreateComponent<NFacingComponent>(entity);
}
