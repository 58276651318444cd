#include "components/NSpriteComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NSpriteComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Sprite");
    return id;
}

void NSpriteComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateSpriteComponent(NEntity* entity)
{
    return FindOrCreateComponent<NSpriteComponent>(entity);
}
