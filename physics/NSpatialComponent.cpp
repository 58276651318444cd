#include "physics/NSpatialComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NSpatialComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Spatial");
    return id;
}

void NSpatialComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateSpatialComponent(NEntity* entity)
{
    return FindOrCreateComponent<NSpatialComponent>(entity);
}
