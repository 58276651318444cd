#include "components/NHandlerComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NHandlerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Handler");
    return id;
}

void NHandlerComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateHandlerComponent(NEntity* entity)
{
    return FindOrCreateComponent<NHandlerComponent>(entity);
}
