/*
 * Collects the entries of "Event" children under their event names and later runs them. Load fills
 * the table, FireEvent looks a name up, and RunActions passes each entry to the virtual
 * HandleEventNode, so a derived class's override sees them too. An event without entries does
 * nothing.
 */
#include "entity/NDefinedComponent.h"

#include "entity/ScriptEvents.h"

namespace
{
// Entries start as copies of one empty node (name "NULL", no attributes).
const NDefNode& EmptyEventNode()
{
    static const NDefNode node;
    return node;
}
} // namespace

bool NDefinedComponent::HandleEventNode(const NDefNode& entry, NHandle self, NHandle other)
{
    return HandleDefaultEventNode(*this, entry, self, other);
}

void NDefinedComponent::Load(const NDefNode& block, NArray<NString>& /*strings*/, bool /*fromSave*/)
{
    static const NHashedString eventId = NHashedString::FromText("Event");
    static const NHashedString nameId = NHashedString::FromText("Name");
    for (const NDefNode& child : block.GetChildren())
    {
        if (child.GetName() != eventId || !child.HasAttribute(nameId))
            continue;
        const NHashedString id = child.GetAttribute(nameId).ToHashedString();
        NTreeNode<NHashedString, NDefNode>* entry = mEvents.FindNode(id);
        if (entry == nullptr)
        {
            // Looked up again after Set, because the children must be added to the stored node,
            // not to the shared empty one.
            mEvents.Set(id, EmptyEventNode());
            entry = mEvents.FindNode(id);
        }
        for (const NDefNode& action : child.GetChildren())
            entry->GetValue().AddChild(action);
    }
}

void NDefinedComponent::FireEvent(NHashedString eventName, NHandle self, NHandle other)
{
    if (const auto* entry = mEvents.FindNode(eventName))
        RunActions(entry->GetValue(), self, other);
}

void NDefinedComponent::RunActions(const NDefNode& list, NHandle self, NHandle other)
{
    // The handler's answer is ignored, so an unhandled entry does not stop the later ones.
    for (uint32_t i = 0; i < list.GetChildCount(); ++i)
        HandleEventNode(list.GetChild(i), self, other);
}

const NDefNode& NDefinedComponent::GetEventEntries(NHashedString eventName) const
{
    const auto* entry = mEvents.FindNode(eventName);
    return entry != nullptr ? entry->GetValue() : NDefNode::GetNull();
}
