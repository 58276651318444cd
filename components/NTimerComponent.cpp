#include "components/NTimerComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NTimerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Timer");
    return id;
}

void NTimerComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateTimerComponent(NEntity* entity)
{
    return FindOrCreateComponent<NTimerComponent>(entity);
}
