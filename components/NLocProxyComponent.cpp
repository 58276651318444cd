#include "components/NLocProxyComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"

NHashedString NLocProxyComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("LocProxy");
    return id;
}

void NLocProxyComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

NComponent* FindOrCreateLocProxyComponent(NEntity* entity)
{
    return FindOrCreateComponent<NLocProxyComponent>(entity);
}
