#pragma once
// Collision and its primitives. The component owns its entity's collision
// primitives by name, built from the "Primitive" children of its definition
// blocks; one of them is the active one (the default one until another is
// activated), and exclusive primitives take part only while they are the
// active one. An activation that would put the new shape into a blocker waits
// in a queue that every tick retries. Its primitives turn contacts into the
// script events "OnTouchedOther", "OnTouchedByOther" and "OnTouch", and its
// blocker flags decide whether they stop other movers ("ShallowLedge": only
// movers coming from above that are not dropping through).
//
// Short name "Collision"; nothing of it is saved. Ticks in the fixed step and
// the late update (kFixedAndLateGroups, priority 0). Main thread only.

#include "core/NDelegateList.h"
#include "core/NTickMgr.h"
#include "core/NTreeMap.h"
#include "entity/NSerialComponent.h"

#include <cstdint>

class NCollisionInterface;
struct NCollisionHit;

class NCollisionComponent : public NRTTIClass<NSerialComponent, "NCollisionComponent">, public NTickable
{
public:
    // (owner entity, own primitive, other primitive, hit record); answers ignored.
    using TouchHandlers =
        NDelegateList<void(NEntity*, NCollisionInterface*, NCollisionInterface*, const NCollisionHit*)>;

    NCollisionComponent();
    // Deletes the primitives.
    ~NCollisionComponent() override;

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // Retries a queued activation.
    void Tick(float dt, uint8_t mask) override;
    void LateTick(float /*dt*/, uint8_t /*mask*/) override {}

    // Takes ownership of primitive under name; one already there is deleted.
    void AddPrimitive(NHashedString name, NCollisionInterface* primitive);
    // The primitive of that name (the empty name: the default one), or null.
    NCollisionInterface* GetPrimitive(NHashedString name) const;
    // The active primitive's name: the default one's until another is active.
    NHashedString GetActivePrimitiveId() const;
    NCollisionInterface* GetActivePrimitive() const;
    void SetDefaultPrimitiveId(NHashedString name) { mDefaultPrimitiveId = name; }
    NHashedString GetQueuedPrimitiveId() const { return mQueuedPrimitiveId; }
    uint32_t GetSweepMask() const { return mSweepMask; }
    void SetSweepMask(uint32_t mask) { mSweepMask = mask; }
    bool IsBlocker() const { return bBlocker; }
    bool IsShallowLedge() const { return bShallowLedge; }

    // Makes the named primitive the active one now when the entity is
    // attached to something or the shape fits where the entity stands (the
    // enabled state moves over from the old one), else queues it. The empty
    // name returns to the default primitive.
    void ActivatePrimitive(NHashedString name);
    // Whether the named primitive, placed at the entity's position, would
    // overlap a blocker; false without the primitive or a spatial component.
    bool IsPrimitiveBlocked(NHashedString name);
    // Enables or disables every primitive, in name order; an exclusive one
    // is enabled only while it is the active one. A primitive enabled where it
    // overlaps others touches them at once: both sides hear of it.
    void EnablePrimitives(bool enable);
    // The current response of every primitive.
    void SetResponseAll(int32_t response);
    // The active primitive's default response; slide without one.
    int32_t GetActiveDefaultResponse() const;
    // Deletes every primitive and empties the map.
    void DeletePrimitives();

    TouchHandlers& GetTouchedOtherHandlers() { return mTouchedOtherHandlers; }
    TouchHandlers& GetTouchedByOtherHandlers() { return mTouchedByOtherHandlers; }
    TouchHandlers& GetTouchHandlers() { return mTouchHandlers; }

private:
    // Builds or updates one primitive from a "Primitive" block.
    void LoadPrimitive(const NDefNode& block);
    // "OnTouch" and the touch handlers, after either touch direction.
    void FireOnTouch(NCollisionInterface* self, const NCollisionHit* hit, NCollisionInterface* other);

    // A touch in one direction: its event, its handlers, then "OnTouch".
    static void Touched(NCollisionInterface* self, NCollisionInterface* other, const NCollisionHit* hit,
                        NHashedString eventId, TouchHandlers NCollisionComponent::*handlers);
    // The callbacks every box, capsule and sphere of a component gets.
    static void TouchedOtherCallback(NCollisionInterface* self, NCollisionInterface* other, const NCollisionHit* hit);
    static void TouchedByOtherCallback(NCollisionInterface* self, NCollisionInterface* other,
                                       const NCollisionHit* hit);
    static bool BlockerCallback(NCollisionInterface* self, NCollisionInterface* other);
    static bool BlocksHitCallback(NCollisionInterface* self, NCollisionInterface* other, const NCollisionHit* hit);
    static bool CanTouchCallback(NCollisionInterface* self, NCollisionInterface* other);

    TouchHandlers mTouchedOtherHandlers;   // one of ours touched another primitive
    TouchHandlers mTouchedByOtherHandlers; // another primitive touched one of ours
    TouchHandlers mTouchHandlers;          // every touch, either way
    uint32_t mSweepMask = 0xFFFFFFFFu;                 // groups this entity's queries test
    NHashedString mDefaultPrimitiveId = gEmptyNameId;  // the primitive marked "Default"
    NHashedString mActivePrimitiveId = gEmptyNameId;   // the empty name: the default one
    NHashedString mQueuedPrimitiveId = gNullNameId;    // waiting to become active; "NULL": none
    bool bBlocker = false;      // our primitives stop movers
    bool bShallowLedge = false; // they stop only movers from above (one-way platform)
    NTreeMap<NHashedString, NCollisionInterface*> mPrimitives; // owned
};

// Marking an entity dead (an entity hook): its collision component disables
// all its primitives.
void DisableEntityCollision(NEntity* entity);
// The object holding a collision primitive's transform source (the spatial
// component of the primitive's entity); null for any other object and for a
// primitive without a source.
NRTTIBase* GetCollisionPrimitiveOwner(NRTTIBase* object);
