#include "components/NPopupComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NPopupComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Popup");
    return id;
}

void NPopupComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreatePopupComponent(NEntity* entity)
{
    return FindOrCreateComponent<NPopupComponent>(entity);
}
