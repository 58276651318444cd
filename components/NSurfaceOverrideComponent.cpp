#include "components/NSurfaceOverrideComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NSurfaceOverrideComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("SurfaceOverride");
    return id;
}

void NSurfaceOverrideComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateSurfaceOverrideComponent(NEntity* entity)
{
    return FindOrCreateComponent<NSurfaceOverrideComponent>(entity);
}
