#include "components/NAnimComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NAnimComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Anim");
    return id;
}

void NAnimComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateAnimComponent(NEntity* entity)
{
    return FindOrCreateComponent<NAnimComponent>(entity);
}
