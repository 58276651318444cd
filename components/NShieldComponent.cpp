/*
 * Supplies just a name id and an empty Save, as the component has no state.
 */
#include "components/NShieldComponent.h"

#include "entity/ComponentAccess.h"

NHashedString NShieldComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Shield");
    return id;
}

void NShieldComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}
