/*
 * Gathers the script content of every loaded block into one node and runs the action lists in it
 * by name. Loading merges first and then runs the "OnLoad" lists; the later events filter their
 * lists by whether the entity was restored. Lists are copied out before any of them runs, since an
 * action may change the script node.
 */
#include "entity/NScriptComponent.h"

#include "entity/NEntity.h"

namespace
{
struct ScriptWords
{
    NHashedString onLoad = NHashedString::FromText("OnLoad");
    NHashedString onFullyLoaded = NHashedString::FromText("OnFullyLoaded");
    NHashedString postLoad = NHashedString::FromText("PostLoad");
    NHashedString function = NHashedString::FromText("Function");
    NHashedString name = NHashedString::FromText("Name");
    NHashedString withSerial = NHashedString::FromText("WithSerial");
};

const ScriptWords& Words()
{
    static const ScriptWords words;
    return words;
}

// A component without an owner acts with an empty handle.
NHandle OwnerHandle(const NComponent& component)
{
    const NEntity* owner = component.GetOwner();
    return owner != nullptr ? owner->GetHandle() : NHandle();
}
} // namespace

void NScriptComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    // Children are added behind those of earlier blocks, so lists run in load order.
    for (const NDefNode& child : block.GetChildren())
        mScript.AddChild(child);
    for (const auto* entry = block.GetAttributes().GetFirst(); entry != nullptr; entry = entry->Successor())
        mScript.SetAttribute(entry->GetKey(), entry->GetValue().GetText());
    // This runs over the whole merged node, so earlier lists run again: if two blocks bring lists
    // A and B, the first load runs A and the second runs A and B.
    FireOnLoad(OwnerHandle(*this), NHandle());
}

void NScriptComponent::PostLoad(NHandle spawner, bool restored)
{
    RunSelectedLists(Words().postLoad, OwnerHandle(*this), spawner, restored);
}

NHashedString NScriptComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Script");
    return id;
}

void NScriptComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

void NScriptComponent::FireOnLoad(NHandle acting, NHandle other)
{
    NArray<NDefNode> lists;
    // Unlike the other events, "OnLoad" ignores lists that stand behind a null child.
    CollectLists(Words().onLoad, lists, true);
    for (const NDefNode& list : lists)
        RunActions(list, acting, other);
}

void NScriptComponent::FireOnFullyLoaded(NHandle acting, NHandle other, bool restored)
{
    RunSelectedLists(Words().onFullyLoaded, acting, other, restored);
}

void NScriptComponent::RunFunction(const NString& name, NHandle acting, NHandle other)
{
    NArray<NDefNode> lists;
    CollectLists(Words().function, lists);
    for (const NDefNode& list : lists)
    {
        // There is no stop at the first match, so functions sharing a name all run.
        if (list.GetAttribute(Words().name).EqualsNoCase(name.GetText()))
            RunActions(list, acting, other);
    }
}

void NScriptComponent::CollectLists(NHashedString listName, NArray<NDefNode>& out, bool untilNull) const
{
    for (const NDefNode& child : mScript.GetChildren())
    {
        if (untilNull && child.IsNull())
            return;
        if (child.GetName() == listName)
            out.Add(child);
    }
}

void NScriptComponent::RunSelectedLists(NHashedString listName, NHandle acting, NHandle other, bool restored)
{
    NArray<NDefNode> lists;
    CollectLists(listName, lists);
    for (const NDefNode& list : lists)
    {
        // A list without "WithSerial" runs in both cases; one with "WithSerial" true is skipped
        // when restored is false.
        if (list.HasAttribute(Words().withSerial) && list.GetAttribute(Words().withSerial).ToBool() != restored)
            continue;
        RunActions(list, acting, other);
    }
}
