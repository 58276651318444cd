#include "components/NCameraComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NCameraComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Camera");
    return id;
}

void NCameraComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateCameraComponent(NEntity* entity)
{
    return FindOrCreateComponent<NCameraComponent>(entity);
}
