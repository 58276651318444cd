#include "components/NGodModeComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"

void NGodModeComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    EZNode::GetBool(block, NHashedString::FromText("bEnabled"), bEnabled);
    EZNode::GetBool(block, NHashedString::FromText("bInfiniteLivesEnabled"), bInfiniteLivesEnabled);
    EZNode::GetBool(block, NHashedString::FromText("bNoGameOverEnabled"), bNoGameOverEnabled);
}

NHashedString NGodModeComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("GodMode");
    return id;
}

void NGodModeComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    EZNode::SetBool(node, NHashedString::FromText("bEnabled"), bEnabled);
    EZNode::SetBool(node, NHashedString::FromText("bInfiniteLivesEnabled"), bInfiniteLivesEnabled);
    EZNode::SetBool(node, NHashedString::FromText("bNoGameOverEnabled"), bNoGameOverEnabled);
}
