#pragma once
// What the collision, spatial and physics code reads and asks of the contact
// components (facing, basing, attachment, surface override, pusher) and of
// the health component, which live in a library above this one. That library
// installs these functions when it registers its components; a missing
// function is treated like an entity without the component, so the steps that
// need it are passed over.
//
// Global: gCollisionContactHooks, all null until installed. Main thread only;
// tests that install hooks put back the previous set.

#include "core/NArray.h"
#include "core/NHandle.h"
#include "core/NHashedString.h"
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

struct NCollisionContactHooks
{
    // The facing component's mirror scale (x is +1 or -1 by facing, y and z
    // are 1); false when the entity has no facing component.
    bool (*mGetMirrorScale)(NEntity* entity, Vec3& scale) = nullptr;
    // The entity the basing component rides on (null when none); false when
    // the entity has no basing component.
    bool (*mGetBase)(NEntity* entity, NEntity*& base) = nullptr;
    // The attachment component's target entity; false when the entity has no
    // attachment component.
    bool (*mGetAttachmentTarget)(NEntity* entity, NEntity*& target) = nullptr;
    // Lets the surface override component remap a surface name in place;
    // false when the entity has none.
    bool (*mOverrideSurface)(NEntity* entity, NHashedString& surface) = nullptr;

    // ---- Basing ----
    // The base and the lock of the entity's basing component; false without one.
    bool (*mGetBasingState)(NEntity* entity, NBasingState& out) = nullptr;
    // The basing component's "Impart" (share of the base's upward velocity a
    // rider jumping off takes along); false without one.
    bool (*mGetImpart)(NEntity* entity, float& out) = nullptr;
    // Handles of the riders, in mounting order; false without a basing component.
    bool (*mGetRiders)(NEntity* base, NArray<NHandle>& out) = nullptr;
    // The rider leaves its base, locked or not: taken out of the base's
    // riders (its "OnUnbased" fires) and its link cleared.
    void (*mLeaveBase)(NEntity* rider) = nullptr;
    // A contact from the mover's move between two entities with basing
    // components: one may mount the other.
    void (*mTryBase)(NEntity* mover, const NCollisionHit& hit, NEntity* other) = nullptr;
    // The base carried the rider one step.
    void (*mNotifyCarried)(NEntity* rider) = nullptr;

    // ---- Pushing ----
    // The pusher component's roles; false without one.
    bool (*mGetPusherRoles)(NEntity* entity, bool& canPush, bool& canBePushed) = nullptr;
    void (*mAddPush)(NEntity* pusher, NHandle target, const Vec3& push) = nullptr;
    // Moves the pending pushes into out and empties the component's list.
    bool (*mTakePushes)(NEntity* pusher, NArray<NPushRecord>& out) = nullptr;

    // ---- Health ----
    // The entity's damage receiver is depleted.
    bool (*mIsDead)(NEntity* entity) = nullptr;
    // A wall met on the ground stops knockback pushing into it (the x of the
    // wall's normal).
    void (*mCancelKnockbackAgainst)(NEntity* entity, float normalX) = nullptr;
};

extern NCollisionContactHooks gCollisionContactHooks;
