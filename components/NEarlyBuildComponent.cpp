/*
 * Marks an entity's node while it is being saved, judging by the GUID its owner has at that
 * moment.
 */
#include "components/NEarlyBuildComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/NGUIDComponent.h"

NHashedString NEarlyBuildComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("EarlyBuild");
    return id;
}

void NEarlyBuildComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    const NGUIDComponent* guid = GetComponent<NGUIDComponent>(GetOwner());
    // 0x40000001 passes this mask and 0x3FFFFFFF does not.
    if (guid != nullptr && (guid->GetGuid() & 0xC0000000u) != 0)
        node.SetTrue(FixedName<"NoKill">());
}
