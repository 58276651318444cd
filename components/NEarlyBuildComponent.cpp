#include "components/NEarlyBuildComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NEarlyBuildComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("EarlyBuild");
    return id;
}

void NEarlyBuildComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateEarlyBuildComponent(NEntity* entity)
{
    return FindOrCreateComponent<NEarlyBuildComponent>(entity);
}
