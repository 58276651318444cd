/*
 * Owns an entity's render objects by name and keeps one visibility flag for them all. Loading sets
 * the flag, post-load passes it on to the objects, and saving writes it only when hidden. Objects
 * leave their render groups before they are deleted or handed back.
 */
#include "entity/NRenderableComponent.h"

#include "entity/EZNode.h"

namespace
{
NHashedString PreservedVisId()
{
    static const NHashedString id = NHashedString::FromText("bPreservedVis");
    return id;
}
} // namespace

NRenderableComponent::~NRenderableComponent()
{
    ReleaseRenderables();
}

void NRenderableComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    NSerialComponent::Load(block, strings, fromSave);
    EZNode::GetBool(block, PreservedVisId(), mVisible);
}

void NRenderableComponent::PostLoad(NHandle /*spawner*/, bool /*restored*/)
{
    // Load changed only the flag; the objects stored by now receive it here.
    SetVisible(mVisible);
}

NHashedString NRenderableComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Renderable");
    return id;
}

void NRenderableComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    // For a visible entity that was deleted, mVisible is false but mVisibleWhenDeleted is true, so
    // nothing is written.
    if (!(mHiddenByDeletion ? mVisibleWhenDeleted : mVisible))
        EZNode::SetBool(node, PreservedVisId(), false);
}

void NRenderableComponent::HideForDeletion()
{
    // Only the first call records the visibility; a second would record the hidden state that the
    // first one set.
    if (!mHiddenByDeletion)
    {
        mHiddenByDeletion = true;
        mVisibleWhenDeleted = mVisible;
    }
    SetVisible(false);
}

void NRenderableComponent::SetVisible(bool visible)
{
    mVisible = visible;
    for (auto* node = mRenderables.GetFirst(); node != nullptr; node = node->Successor())
    {
        if (NRenderObject* object = node->GetValue())
            object->SetVisible(visible);
    }
}

bool NRenderableComponent::IsAnyVisible() const
{
    for (const auto* node = mRenderables.GetFirst(); node != nullptr; node = node->Successor())
    {
        // Reads the objects' own flags, which can differ from mVisible when an object was added
        // after the last SetVisible.
        if (node->GetValue() != nullptr && node->GetValue()->IsVisible())
            return true;
    }
    return false;
}

void NRenderableComponent::AddRenderable(NHashedString name, NRenderObject* object)
{
    if (auto* existing = mRenderables.FindNode(name))
    {
        // Storing the same object again must not delete it, as the map would then keep a dangling
        // pointer.
        if (existing->GetValue() != object)
        {
            NRenderObject::RemoveFromAllRenderGroups(existing->GetValue());
            delete existing->GetValue();
        }
    }
    // The object keeps its own visible flag; mVisible is not applied here.
    mRenderables.Set(name, object);
}

NRenderObject* NRenderableComponent::FindRenderable(NHashedString name) const
{
    const auto* node = mRenderables.FindNode(name);
    return node != nullptr ? node->GetValue() : nullptr;
}

NRenderObject* NRenderableComponent::TakeRenderable(NHashedString name)
{
    auto* node = mRenderables.FindNode(name);
    if (node == nullptr)
        return nullptr;
    NRenderObject* object = node->GetValue();
    mRenderables.Erase(name);
    if (object != nullptr)
        NRenderObject::RemoveFromAllRenderGroups(object);
    return object;
}

void NRenderableComponent::ReleaseRenderables()
{
    for (auto* node = mRenderables.GetFirst(); node != nullptr; node = node->Successor())
    {
        if (NRenderObject* object = node->GetValue())
        {
            NRenderObject::RemoveFromAllRenderGroups(object);
            delete object;
        }
    }
    mRenderables.Clear();
}

// An entity that is its own render object needs this before the component is destroyed, because
// the destructor deletes whatever the map still holds.
void NRenderableComponent::DetachRenderables()
{
    for (auto* node = mRenderables.GetFirst(); node != nullptr; node = node->Successor())
    {
        if (NRenderObject* object = node->GetValue())
            NRenderObject::RemoveFromAllRenderGroups(object);
    }
    mRenderables.Clear();
}
