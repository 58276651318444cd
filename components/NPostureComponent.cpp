#include "components/NPostureComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NPostureComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Crouch");
    return id;
}

void NPostureComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreatePostureComponent(NEntity* entity)
{
    return FindOrCreateComponent<NPostureComponent>(entity);
}
