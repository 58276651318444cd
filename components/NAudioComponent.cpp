#include "components/NAudioComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NAudioComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Audio");
    return id;
}

void NAudioComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateAudioComponent(NEntity* entity)
{
    return FindOrCreateComponent<NAudioComponent>(entity);
}
