#include "components/NAttachmentComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NAttachmentComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Attachment");
    return id;
}

void NAttachmentComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateAttachmentComponent(NEntity* entity)
{
    return FindOrCreateComponent<NAttachmentComponent>(entity);
}
