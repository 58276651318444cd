#include "components/NPusherComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NPusherComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Pusher");
    return id;
}

void NPusherComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreatePusherComponent(NEntity* entity)
{
    return FindOrCreateComponent<NPusherComponent>(entity);
}
