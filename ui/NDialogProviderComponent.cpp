#include "ui/NDialogProviderComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NDialogProviderComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("DialogProvider");
    return id;
}

void NDialogProviderComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateDialogProviderComponent(NEntity* entity)
{
    return FindOrCreateComponent<NDialogProviderComponent>(entity);
}
