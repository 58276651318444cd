#include "components/NTagComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NTagComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Tag");
    return id;
}

void NTagComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateTagComponent(NEntity* entity)
{
    return FindOrCreateComponent<NTagComponent>(entity);
}
