#include "ui/NDialogConsumerComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NDialogConsumerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("DialogConsumer");
    return id;
}

void NDialogConsumerComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateDialogConsumerComponent(NEntity* entity)
{
    return FindOrCreateComponent<NDialogConsumerComponent>(entity);
}
