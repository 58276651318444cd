/*
 * Loads and saves a switch and a number that other code reads and changes directly.
 */
#include "components/NFrobComponent.h"

#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"

#include <cstdlib>

void NFrobComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    static const NHashedString offsetId = NHashedString::FromText("Offset");
    // The check keeps the default offset when the attribute is missing; atof turns text that is
    // not a number into 0.
    if (block.HasAttribute(offsetId))
        Offset = static_cast<float>(std::atof(block.GetAttribute(offsetId).GetText()));
    EZNode::GetBool(block, FixedName<"bFrobbable">(), bFrobbable);
}

NHashedString NFrobComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Frob");
    return id;
}

void NFrobComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    // On is the default, so leaving the attribute out is enough to record it.
    if (!bFrobbable)
        EZNode::SetBool(node, FixedName<"bFrobbable">(), false);
}
