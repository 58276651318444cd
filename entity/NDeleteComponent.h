#pragma once
// Marks its entity dead so that the application's sweep after the current
// fixed step deletes it, remembers whether the deletion is permanent (the
// entity must never come back: saved as "Dead" "true"), and links entities
// that want to hear of each other's deletion: a follower is told through its
// own delete listeners when an entity it follows is deleted.
//
// Followers and followed entities are kept as handles and saved as GUIDs, so
// the links survive a delete and respawn of either side.

#include "core/NDelegateList.h"
#include "entity/NSerialComponent.h"

class NEntity;

class NDeleteComponent : public NRTTIClass<NSerialComponent, "NDeleteComponent">
{
public:
    // (this entity, the deleted entity it followed, 0, 0, 0)
    using DeleteListeners = NDelegateList<void(NEntity*, NEntity*, int32_t, int32_t, int32_t)>;

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    bool SavesWhenDeleted() const override { return true; }
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Marks the entity dead, once and only while deletable: hides its render
    // objects, disables its collision, detaches its basing, fires "OnDeleted".
    void Delete(bool permanent);

    // Links follower to the entity of followed, when the follower has a delete
    // component with at least one listener.
    static void AddFollower(NEntity* follower, NDeleteComponent* followed);
    // Removes the first entry that resolves to the handle's object.
    static void RemoveFollower(NArray<NHandle>& followers, NHandle handle);
    // Tells the followers of deleted and unlinks it from the entities it
    // follows; run by the sweep just before the entity is deleted.
    static void ReleaseFollowLinks(NDeleteComponent* deleted);

    bool IsDead() const { return mDead; }
    bool IsDeletable() const { return mDeletable; }
    bool IsPermanent() const { return mPermanent; }
    bool IsDeadAndPermanent() const { return mDead && mPermanent; }
    DeleteListeners& GetDeleteListeners() { return mDeleteListeners; }
    const NArray<NHandle>& GetFollowers() const { return mFollowers; }
    const NArray<NHandle>& GetFollowed() const { return mFollowed; }

private:
    DeleteListeners mDeleteListeners; // filled by the spawn component
    NArray<NHandle> mFollowers;        // entities told when this one is deleted
    NArray<NHandle> mFollowed;         // entities whose followers hold this one
    bool mDead = false;
    bool mDeletable = true;
    bool mPermanent = false;           // deleted for good
};
