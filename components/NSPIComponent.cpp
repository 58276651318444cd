#include "components/NSPIComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NSPIComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("SPI");
    return id;
}

void NSPIComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateSPIComponent(NEntity* entity)
{
    return FindOrCreateComponent<NSPIComponent>(entity);
}
