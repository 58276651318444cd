#include "components/NBasingComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NBasingComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Basing");
    return id;
}

void NBasingComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateBasingComponent(NEntity* entity)
{
    return FindOrCreateComponent<NBasingComponent>(entity);
}

void ReleaseEntityBasing(NEntity* /*entity*/)
{
    // The basing component keeps no base or riders until riding exists.
}
