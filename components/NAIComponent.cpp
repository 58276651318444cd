#include "components/NAIComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NAIComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("AI");
    return id;
}

void NAIComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateAIComponent(NEntity* entity)
{
    return FindOrCreateComponent<NAIComponent>(entity);
}
