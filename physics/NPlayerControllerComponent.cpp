#include "physics/NPlayerControllerComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NPlayerControllerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("PlayerController");
    return id;
}

void NPlayerControllerComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreatePlayerControllerComponent(NEntity* entity)
{
    return FindOrCreateComponent<NPlayerControllerComponent>(entity);
}
