#pragma once
// Collision primitives: the shapes (point, box, capsule, sphere, triangle
// mesh) that entities and the world present to collision queries. A primitive
// lists itself with the collision manager for its whole life, reads its
// owner's position, rotation and scale through an NTransformSource, and
// carries what the queries consult: group mask, enabled and exclusive flags,
// a local offset, the default and current response, and five callback lists
// through which its owner decides which contacts count and hears of them.
//
// The world is Z-up (gUpVector). Boxes are never rotated or scaled; capsules
// stand along Z. The owner creates and deletes its primitives; a primitive
// does not own its transform source. Main thread only.

#include "core/NArray.h"
#include "core/NDelegateList.h"
#include "core/NRTTIBase.h"
#include "core/NVector.h"
#include "entity/ComponentAccess.h"
#include "physics/NCollisionBounds.h"
#include "physics/NCollisionFeature.h"
#include "physics/NCollisionHit.h"
#include "physics/NTransformSource.h"

#include <cstdint>

class NCollisionInterface;

// Notifications: (this primitive, the other primitive, the hit record).
using NCollisionTouchList = NDelegateList<void(NCollisionInterface*, NCollisionInterface*, const NCollisionHit*)>;
// Questions about a pair: (this primitive, the other primitive).
using NCollisionPairQueryList = NDelegateList<bool(NCollisionInterface*, NCollisionInterface*)>;
// Questions about one contact: (this primitive, the other primitive, the hit
// record, null when the asker has no contact at hand).
using NCollisionHitQueryList = NDelegateList<bool(NCollisionInterface*, NCollisionInterface*, const NCollisionHit*)>;

// Response codes, as the collision component names them.
enum NCollisionResponse : int32_t
{
    kResponseStop = 0,
    kResponseSlide = 1, // the default
    kResponseRedirect = 2,
    kResponseBounce = 3,
    kResponsePenetrate = 4,
    kResponseRoll = 5, // a slide to the sweep; rolling to the spatial move
};

// Flags of GetBounds and GetSweptBounds.
inline constexpr uint32_t kBoundsSkin = 1;        // widened by the skin margin on every side
inline constexpr uint32_t kBoundsFacedOffset = 2; // shifted by the faced offset

class NCollisionInterface : public NRTTIClass<NRTTIBase, "NCollisionInterface">
{
public:
    // Lists the primitive with the collision manager (made on first use).
    NCollisionInterface();
    NCollisionInterface(const NCollisionInterface&) = delete;
    NCollisionInterface& operator=(const NCollisionInterface&) = delete;
    // Removes the first manager entry that is this primitive, keeping the order of the rest.
    ~NCollisionInterface() override;

    // Appends the features of this shape grown by other's shape, for sweeping
    // the mover's centre (this is the candidate, or other is when a pair is
    // handed on). False only for a point paired with a point.
    virtual bool BuildSweepFeatures(NArray<NCollisionHit>& hits, NArray<NCollisionFeature>& features,
                                    NCollisionInterface* other, NCollisionInterface* mover,
                                    const NCollisionBounds& sweptBounds) = 0;
    // Enabled and sharing a group bit with mask; the flags are not consulted.
    virtual bool PassesFilter(uint32_t flags, uint32_t mask) const = 0;
    // Static test of other, its centre at otherCentre, against this shape;
    // appends one record naming this primitive and returns true on overlap.
    virtual bool Overlaps(NCollisionInterface* other, const Vec3& otherCentre, NCollisionInterface* mover,
                          NArray<NCollisionHit>& hits) = 0;
    // The shape's box about its own centre.
    virtual void GetLocalBounds(NCollisionBounds& out) const = 0;
    // The local box, shifted (kBoundsFacedOffset) and widened (kBoundsSkin);
    // relative to the owner's position.
    virtual void GetBounds(NCollisionBounds& out, uint32_t flags) const;
    // GetBounds grown by the box spanning from and to.
    virtual void GetSweptBounds(NCollisionBounds& out, const Vec3& from, const Vec3& to, uint32_t flags) const;

    virtual bool HasNoTransformSource() const = 0;
    virtual bool CanTouch(NCollisionInterface* other, const NCollisionHit* hit) = 0;
    virtual bool IsBlockerFor(NCollisionInterface* other, const NCollisionHit* hit) = 0;
    virtual bool BlocksHit(NCollisionInterface* other, const NCollisionHit* hit) = 0;
    virtual void NotifyTouchedOther(NCollisionInterface* self, NCollisionInterface* other,
                                    const NCollisionHit* hit) = 0;
    virtual void NotifyTouchedByOther(NCollisionInterface* self, NCollisionInterface* other,
                                      const NCollisionHit* hit) = 0;
    virtual bool QueryBlocker(NCollisionInterface* a, NCollisionInterface* b) = 0;
    virtual bool QueryBlocksHit(NCollisionInterface* a, NCollisionInterface* b, const NCollisionHit* hit) = 0;
    virtual bool QueryCanTouch(NCollisionInterface* a, NCollisionInterface* b) = 0;
    virtual void SetTransformSource(NTransformSource* source) = 0;
    virtual NTransformSource* GetTransformSource() const = 0;
    // Sets the default and then the current response.
    virtual void SetDefaultResponse(int32_t code) = 0;
    virtual int32_t GetDefaultResponse() const = 0;
    virtual void SetResponse(int32_t code) = 0;
    virtual int32_t GetResponse() const = 0;
    virtual void SetGroupMask(uint32_t mask) = 0;
    virtual uint32_t GetGroupMask() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual bool IsEnabled() const = 0;
    virtual void SetExclusive(bool exclusive) = 0;
    virtual bool IsExclusive() const = 0;
    virtual void GetOffset(Vec3& out) const = 0;
    virtual void SetOffset(const Vec3& offset) = 0;
    // The offset mirrored by the owner entity's facing.
    virtual void GetFacedOffset(Vec3& out) const = 0;
    // The source's position plus the faced offset.
    virtual void GetWorldPosition(Vec3& out) const = 0;
    virtual bool AllowsRepeatHit(const NCollisionHit& hit) const = 0;

protected:
    // Tells the collision manager's broad phase that what it files the shape
    // by may have changed: its offset, size, transform source, group mask or
    // enabled flag. Every setter of those calls it.
    void FilingChanged() const;

private:
    friend class NCollisionBroadPhase;
    friend class NCollisionMgr;
    uint32_t mBroadPhaseSlot = UINT32_MAX; // the manager's broad phase keeps it
    uint32_t mListSlot = UINT32_MAX;       // its place in the manager's list
};
