/*
 * Corrects the start for the primitive's offset and the thrower's facing, sweeps the primitive to
 * the target and writes the result straight into the current position. The list of hits is shared
 * by all throws, so it is emptied before each sweep.
 */
#include "components/ThrownPlacement.h"

#include "components/NFacingComponent.h"
#include "entity/ComponentAccess.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionHit.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"
#include "physics/NSpatialComponent.h"

namespace
{
constexpr uint32_t kStopAtFirstContact = 1;

// One list for every throw; fixed so it keeps its storage.
NArray<NCollisionHit>& ThrowHits()
{
    static NArray<NCollisionHit> hits = [] {
        NArray<NCollisionHit> fixed;
        fixed.SetFixed(true);
        return fixed;
    }();
    return hits;
}
} // namespace

void PlaceThrownObject(NEntity* thrown, Vec3 start, const Vec3& target, NHandle thrower)
{
    NCollisionComponent* collision = Cast<NCollisionComponent>(thrown);
    NSpatialComponent* spatial = Cast<NSpatialComponent>(thrown);
    NCollisionInterface* primitive = collision != nullptr ? collision->GetActivePrimitive() : nullptr;
    if (primitive == nullptr || spatial == nullptr)
        return;
    Vec3 offset;
    primitive->GetFacedOffset(offset);
    // Only x and z are corrected, since y is replaced by the target's height below.
    start.x -= offset.x;
    start.z -= offset.z;
    if (const NFacingComponent* facing = Cast<NFacingComponent>(thrower.Get()))
    {
        const Vec3 mirror = facing->GetMirrorScale();
        NCollisionBounds bounds;
        primitive->GetBounds(bounds, 0);
        // Half the primitive's width, signed by the facing: a width of 2 moves the start by -1 for
        // a mirror of 1 and by +1 for -1.
        start.x -= (bounds.mMax.x - bounds.mMin.x) / 2.0f * mirror.x;
        start.z -= (bounds.mMax.z - bounds.mMin.z) / 2.0f * mirror.z;
    }
    start.y = target.y;
    NArray<NCollisionHit>& hits = ThrowHits();
    hits.RemoveAll();
    const bool free = SweepPrimitive(primitive, start, target, NCollisionMgr::GetInstance()->GetPrimitiveList(), hits,
                                     kStopAtFirstContact, collision->GetSweepMask());
    Vec3& position = spatial->GetCurrent().mPosition;
    // The count is tested as well, so a blocked sweep that recorded no contact ends at the target
    // instead of reading an empty list.
    if (free || hits.GetCount() == 0)
        position = target;
    else
        position = Vec3(hits[0].mPosition.x, hits[0].mPosition.y, position.z);
}
