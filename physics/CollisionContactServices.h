#pragma once
// What the collision, spatial and physics code reads and asks of the contact
// components (facing, basing, attachment, surface override, pusher) and of
// the health component, which live in a library above this one. That library
// answers them (components/ContactComponentServices.cpp); the program installs
// its object at start-up (programs/common/EngineServices.cpp) and checks it
// is there. Until then (a library test that installs none) every entity is
// treated as one without the components, so the steps that need them are
// passed over.
//
// Main thread only; tests that install a stand-in put back the previous object.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NServiceSlot.h"
#include "core/NVector.h"

class NEntity;
struct NCollisionHit;

// One push a mover made during its move: the entity to push and by how much.
struct NPushRecord
{
    NHandle mTarget;
    Vec3 mPush;
};

// What a basing component says about the entity riding.
struct NBasingState
{
    NHandle mComponent;         // the basing component itself
    NEntity* mBase = nullptr;   // the entity ridden on, null when none
    bool mHardAttached = false; // the riding is locked
};

class NCollisionContactServices
{
public:
    // The facing component's mirror scale (x is +1 or -1 by facing, y and z
    // are 1); false when the entity has no facing component.
    virtual bool GetMirrorScale(NEntity* entity, Vec3& scale) = 0;
    // The entity the basing component rides on (null when none); false when
    // the entity has no basing component.
    virtual bool GetBase(NEntity* entity, NEntity*& base) = 0;
    // The attachment component's target entity; false when the entity has no
    // attachment component.
    virtual bool GetAttachmentTarget(NEntity* entity, NEntity*& target) = 0;
    // Lets the surface override component remap a surface name in place;
    // false when the entity has none.
    virtual bool OverrideSurface(NEntity* entity, NHashedString& surface) = 0;

    // ---- Basing ----
    // The base and the lock of the entity's basing component; false without one.
    virtual bool GetBasingState(NEntity* entity, NBasingState& out) = 0;
    // The basing component's "Impart" (share of the base's upward velocity a
    // rider jumping off takes along); false without one.
    virtual bool GetImpart(NEntity* entity, float& out) = 0;
    // Handles of the riders, in mounting order; false without a basing component.
    virtual bool GetRiders(NEntity* base, NArray<NHandle>& out) = 0;
    // The rider leaves its base, locked or not: taken out of the base's
    // riders (its "OnUnbased" fires) and its link cleared.
    virtual void LeaveBase(NEntity* rider) = 0;
    // A contact from the mover's move between two entities with basing
    // components: one may mount the other.
    virtual void TryBase(NEntity* mover, const NCollisionHit& hit, NEntity* other) = 0;
    // The base carried the rider one step.
    virtual void NotifyCarried(NEntity* rider) = 0;

    // ---- Pushing ----
    // The pusher component's roles; false without one.
    virtual bool GetPusherRoles(NEntity* entity, bool& canPush, bool& canBePushed) = 0;
    virtual void AddPush(NEntity* pusher, NHandle target, const Vec3& push) = 0;
    // Moves the pending pushes into out and empties the component's list.
    virtual bool TakePushes(NEntity* pusher, NArray<NPushRecord>& out) = 0;

    // ---- Health ----
    // The entity's damage receiver is depleted.
    virtual bool IsDead(NEntity* entity) = 0;
    // A wall met on the ground stops knockback pushing into it (the x of the
    // wall's normal).
    virtual void CancelKnockbackAgainst(NEntity* entity, float normalX) = 0;

protected:
    ~NCollisionContactServices() = default;
};

// The process-wide object; null until installed.
inline NCollisionContactServices* GetCollisionContactServices() { return NServiceSlot<NCollisionContactServices>::Get(); }
inline void SetCollisionContactServices(NCollisionContactServices* services)
{
    NServiceSlot<NCollisionContactServices>::Set(services);
}
