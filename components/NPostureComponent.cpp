/*
 * Carries one integer across save and reload: Save writes it under the key that Load reads back,
 * after the base class has seen the block.
 */
#include "components/NPostureComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"

void NPostureComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    EZNode::GetInt(block, FixedName<"MyPosture">(), MyPosture);
}

NHashedString NPostureComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Crouch");
    return id;
}

void NPostureComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    EZNode::SetInt(node, FixedName<"MyPosture">(), MyPosture);
}
