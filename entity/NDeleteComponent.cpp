/*
 * Marks an entity as deleted, once, and keeps the links between entities that follow each other.
 * Delete sets the flags, hides the entity, drops its collision and basing, then fires "OnDeleted";
 * it leaves the links alone, and ReleaseFollowLinks handles those. Each link is held as a handle
 * on both sides, and both lists are saved and loaded. Load can itself carry out a deletion.
 */
#include "entity/NDeleteComponent.h"

#include "core/NIndexedNames.h"
#include "entity/ComponentAccess.h"
#include "entity/EZNode.h"
#include "entity/EntityServices.h"
#include "entity/NRenderableComponent.h"

namespace
{
// Interned while the program starts, not in the frame of a first deletion.
const NHashedString kOnDeletedId = NHashedString::FromText("OnDeleted");

// The saved keys of a list of handles: "NumX" and "X[i]".
struct HandleKeys
{
    NFixedNameGetter count;
    NHashedString (*entry)(int32_t index);
};
constexpr HandleKeys kFollowerKeys{FixedName<"NumFollowers">, IndexedName<"Followers[%d]">};
constexpr HandleKeys kFollowedKeys{FixedName<"NumFollowed">, IndexedName<"Followed[%d]">};

// The list from the block's EZNode; a count of 0 leaves the list.
void LoadHandles(const NDefNode& block, const HandleKeys& keys, NArray<NHandle>& handles)
{
    int32_t count = 0;
    EZNode::GetInt(block, keys.count(), count);
    // Also stops negative counts, which the unsigned casts below would turn into huge ones.
    if (count <= 0)
        return;
    // A count larger than the keys present only leaves null handles behind.
    const uint32_t present = block.FindChild(0, FixedName<"EZNode">()).GetAttributes().GetCount();
    // Each entry needs an attribute of its own, so the attribute count bounds the list and its
    // allocation: a count of 1000000 in a node with 3 attributes is cut to 3.
    if (static_cast<uint32_t>(count) > present)
        count = static_cast<int32_t>(present);
    handles.SetCount(static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count; ++i)
        EZNode::GetHandle(block, keys.entry(i), handles[static_cast<uint32_t>(i)]);
}

void SaveHandles(NDefNode& node, const HandleKeys& keys, const NArray<NHandle>& handles)
{
    EZNode::SetInt(node, keys.count(), static_cast<int32_t>(handles.GetCount()));
    for (uint32_t i = 0; i < handles.GetCount(); ++i)
        EZNode::SetHandle(node, keys.entry(static_cast<int32_t>(i)), handles[i]);
}
} // namespace

void NDeleteComponent::Load(const NDefNode& block, NArray<NString>& strings, bool fromSave)
{
    // Must run first: Delete below may fire "OnDeleted", whose entries the base reads.
    NSerialComponent::Load(block, strings, fromSave);
    static const NHashedString deadId = NHashedString::FromText("Dead");
    static const NHashedString deletableId = NHashedString::FromText("Deletable");
    // Before "Deletable" is read: the block's death obeys the earlier setting.
    if (block.GetAttribute(deadId).EqualsNoCase("true"))
        Delete(true);
    // A block without the attribute keeps the earlier setting.
    if (block.HasAttribute(deletableId))
        mDeletable = block.GetAttribute(deletableId).ToBool();
    LoadHandles(block, kFollowerKeys, mFollowers);
    LoadHandles(block, kFollowedKeys, mFollowed);
}

NHashedString NDeleteComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("Delete");
    return id;
}

void NDeleteComponent::Save(NDefNode& node, NArray<NString>& /*strings*/)
{
    static const NHashedString deadId = NHashedString::FromText("Dead");
    // Load reads this mark back and repeats the deletion as a permanent one.
    if (IsDeadAndPermanent())
        node.SetTrue(deadId);
    SaveHandles(node, kFollowerKeys, mFollowers);
    SaveHandles(node, kFollowedKeys, mFollowed);
}

void NDeleteComponent::Delete(bool permanent)
{
    if (!mDeletable || mDead)
        return;
    // Set before any outside call, so an "OnDeleted" entry that deletes the same entity again
    // returns at the check above.
    mDead = true;
    mPermanent = permanent;
    NEntity* entity = GetOwner();
    if (NRenderableComponent* renderable = Cast<NRenderableComponent>(this))
        renderable->HideForDeletion();
    NEntityServices* hooks = GetEntityServices();
    // Without an owner or services this step is skipped, but the event still fires.
    if (entity != nullptr && hooks != nullptr)
    {
        hooks->DisableCollision(entity);
        hooks->ReleaseBasing(entity);
    }
    FireEvent(kOnDeletedId, HandleOf(entity), NHandle());
}

void NDeleteComponent::AddFollower(NEntity* follower, NDeleteComponent* followed)
{
    if (follower == nullptr || followed == nullptr)
        return;
    NDeleteComponent* own = GetComponent<NDeleteComponent>(follower);
    // A follower with no delete listeners has nobody to tell, so no link is made.
    if (own == nullptr || own->mDeleteListeners.GetCount() == 0)
        return;
    // Both sides are recorded together: the followed one uses its list to notify, the follower
    // uses its own to withdraw. Linking twice adds two entries on each side.
    followed->mFollowers.Add(follower->GetHandle());
    own->mFollowed.Add(HandleOf(followed->GetOwner()));
}

void NDeleteComponent::RemoveFollower(NArray<NHandle>& followers, NHandle handle)
{
    // Compares the resolved objects rather than the handles. Only the first match is removed, so a
    // double link needs two calls.
    const NRTTIBase* target = handle.Get();
    for (uint32_t i = 0; i < followers.GetCount(); ++i)
    {
        if (followers[i].Get() == target)
        {
            followers.RemoveAt(i);
            return;
        }
    }
}

// Works in both directions: first tells the listeners of those following the deleted entity, then
// takes that entity out of the follower lists of those it followed. The deleted component's own
// lists stay as they are.
void NDeleteComponent::ReleaseFollowLinks(NDeleteComponent* deleted)
{
    NEntity* deletedEntity = deleted->GetOwner();
    for (uint32_t i = 0; i < deleted->mFollowers.GetCount(); ++i)
    {
        NRTTIBase* object = deleted->mFollowers[i].Get();
        NDeleteComponent* follower = Cast<NDeleteComponent>(object);
        // Checked again here, since the listeners present when the link was made may be gone and
        // loaded links never passed that check.
        if (follower != nullptr && follower->mDeleteListeners.GetCount() != 0)
            follower->mDeleteListeners.InvokeVoid(Cast<NEntity>(object), deletedEntity, 0, 0, 0);
    }
    for (uint32_t i = 0; i < deleted->mFollowed.GetCount(); ++i)
    {
        // Handles that no longer lead to a delete component are skipped.
        if (NDeleteComponent* followed = Cast<NDeleteComponent>(deleted->mFollowed[i].Get()))
            RemoveFollower(followed->mFollowers, HandleOf(deletedEntity));
    }
}
