/*
 * Carries three independent switches between a node and public fields. Load and Save use the same
 * attribute names, which must stay in step, and no switch affects another here.
 */
#include "components/NGodModeComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"

void NGodModeComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    EZNode::GetBool(block, FixedName<"bEnabled">(), bEnabled);
    EZNode::GetBool(block, FixedName<"bInfiniteLivesEnabled">(), bInfiniteLivesEnabled);
    EZNode::GetBool(block, FixedName<"bNoGameOverEnabled">(), bNoGameOverEnabled);
}

NHashedString NGodModeComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("GodMode");
    return id;
}

void NGodModeComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    // False is written too, so a switch turned off after loading is recorded as off.
    EZNode::SetBool(node, FixedName<"bEnabled">(), bEnabled);
    EZNode::SetBool(node, FixedName<"bInfiniteLivesEnabled">(), bInfiniteLivesEnabled);
    EZNode::SetBool(node, FixedName<"bNoGameOverEnabled">(), bNoGameOverEnabled);
}
