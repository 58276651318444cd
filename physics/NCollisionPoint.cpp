/*
 * Builds no features itself but hands the pair to the other shape; two points are refused, as each
 * would hand off to the other forever.
 */
#include "physics/NCollisionPoint.h"

bool NCollisionPoint::BuildSweepFeatures(NArray<NCollisionHit>& hits, NArray<NCollisionFeature>& features,
                                         NCollisionInterface* other, NCollisionInterface* mover,
                                         const NCollisionBounds& sweptBounds)
{
    if (other == nullptr || DynamicCast<NCollisionPoint>(other) != nullptr)
        return false;
    return other->BuildSweepFeatures(hits, features, this, mover, sweptBounds);
}
