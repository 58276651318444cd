#include "components/NShadowComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NShadowComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Shadow");
    return id;
}

void NShadowComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateShadowComponent(NEntity* entity)
{
    return FindOrCreateComponent<NShadowComponent>(entity);
}
