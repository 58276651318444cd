#pragma once
// How a collision primitive reads its owner's transform, and how the owner
// takes part in a sweep of its own primitive. The spatial component is the
// usual implementation; a primitive without a source stands at the origin
// with unit scale and no rotation, and no query considers it.
//
// A source that announces every change of its position, rotation or scale
// (AnnouncesChanges, AnnounceChange) lets the collision manager keep its
// primitives in the broad phase, so a query only looks at those nearby; the
// primitives of any other source are looked at by every query.

#include "core/NQuat.h"
#include "core/NVector.h"

#include <cstdint>

class NRTTIBase;
struct NCollisionHit;

class NTransformSource
{
public:
    // A source the collision manager has heard of is forgotten there.
    virtual ~NTransformSource();

    virtual void GetPosition(Vec3& out) const = 0;
    // The collision code always passes flag 0.
    virtual void GetRotation(Quat& out, int32_t flag) const = 0;
    virtual void GetScale(Vec3& out) const = 0;
    // The object that contains this interface (the spatial component).
    virtual NRTTIBase* GetOwner() const = 0;
    // Called for every contact a sweep of the owner's primitive accepts; may
    // replace the hit's mNormal. Leaves it as it is by default.
    virtual void AdjustHit(NCollisionHit& /*hit*/) {}
    // Called with both blends preset to the engine-wide defaults (flag 0 from
    // the sweep's slide, 1 from the spatial move); may overwrite them. Keeps
    // them by default.
    virtual void GetSlideBlend(float& /*horizontal*/, float& /*vertical*/, const NCollisionHit& /*hit*/,
                               int32_t /*flag*/)
    {
    }
    // True for a source that calls AnnounceChange whenever its position,
    // rotation or scale may have changed, before the next collision query.
    virtual bool AnnouncesChanges() const { return false; }

protected:
    // Tells the collision manager that this transform may have changed. Cheap
    // when repeated: one announcement counts until the next query.
    void AnnounceChange() const;

private:
    friend class NCollisionBroadPhase;
    mutable uint64_t mAnnouncedEpoch = 0;           // the broad phase's epoch of the last announcement that counted
    mutable uint32_t mBroadPhaseList = UINT32_MAX;  // the broad phase's list of its primitives
    mutable uint32_t mChangedSlot = UINT32_MAX;     // its place in the broad phase's changed sources
};
