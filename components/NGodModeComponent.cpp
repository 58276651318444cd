#include "components/NGodModeComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NGodModeComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("GodMode");
    return id;
}

void NGodModeComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateGodModeComponent(NEntity* entity)
{
    return FindOrCreateComponent<NGodModeComponent>(entity);
}
