/*
 * Keeps one name as a hash, loaded from the block and saved under a field of its own.
 */
#include "components/NNameComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"

void NNameComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    static const NHashedString nameId = NHashedString::FromText("Name");
    if (block.HasAttribute(nameId))
        MyName = block.GetAttribute(nameId).ToHashedString();
    // Read after "Name", so a saved name wins over the one the block gives.
    EZNode::GetName(block, FixedName<"MyName">(), MyName);
}

NHashedString NNameComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Name");
    return id;
}

void NNameComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    EZNode::SetName(node, FixedName<"MyName">(), MyName);
}
