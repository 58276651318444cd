/*
 * Turns the role text of a block into one of two flags that other code reads directly.
 */
#include "components/NCollectComponent.h"

#include "entity/ComponentAccess.h"

void NCollectComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    const NString& role = block.GetAttribute(FixedName<"Role">());
    // One load sets at most one flag, and an unknown role changes neither.
    if (role.EqualsNoCase("collectable"))
        bCollectable = true;
    else if (role.EqualsNoCase("collector"))
        bCollector = true;
}

NHashedString NCollectComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Collect");
    return id;
}

void NCollectComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}
