/*
 * Answers sweeps and overlap tests for a sphere. A sphere pair becomes one larger sphere swept by
 * a centre point, while boxes and capsules build the features themselves with this sphere as the
 * other shape.
 */
#include "physics/NCollisionSphere.h"

#include "physics/NCollisionBox.h"
#include "physics/NCollisionCapsule.h"
#include "physics/NCollisionPoint.h"

bool NCollisionSphere::BuildSweepFeatures(NArray<NCollisionHit>& hits, NArray<NCollisionFeature>& features,
                                          NCollisionInterface* other, NCollisionInterface* mover,
                                          const NCollisionBounds& sweptBounds)
{
    if (auto* sphere = DynamicCast<NCollisionSphere>(other))
    {
        // The centre includes the offset, as everywhere else a candidate is placed.
        Vec3 centre;
        GetWorldPosition(centre);
        // Each radius takes its own owner's scale before the sum: radius 2 at scale 0.5 against
        // radius 1 at scale 1 gives 2.
        const float radius = mRadius * GetSmallestScale() + sphere->GetRadius() * sphere->GetSmallestScale();
        features.Add(NCollisionFeature::Sphere(centre, radius));
    }
    else if (DynamicCast<NCollisionBox>(other) != nullptr || DynamicCast<NCollisionCapsule>(other) != nullptr)
    {
        return other->BuildSweepFeatures(hits, features, this, mover, sweptBounds);
    }
    // A shape that matched neither branch also ends here, with no feature added and so nothing to
    // hit.
    return true;
}

bool NCollisionSphere::Overlaps(NCollisionInterface* other, const Vec3& otherCentre, NCollisionInterface* /*mover*/,
                                NArray<NCollisionHit>& hits)
{
    float reach = 0.0f;
    if (auto* sphere = DynamicCast<NCollisionSphere>(other))
        reach = mRadius + sphere->GetRadius();
    else if (DynamicCast<NCollisionPoint>(other) != nullptr)
        reach = mRadius;
    else
        return false;
    Vec3 centre;
    GetWorldPosition(centre);
    // Comparing squares avoids a root, and exact contact counts: reach 3 accepts a squared
    // distance of 9.
    return ReportOverlap(Vec3LengthSq(centre - otherCentre) <= reach * reach, hits);
}

void NCollisionSphere::GetLocalBounds(NCollisionBounds& out) const
{
    const float r = mRadius * GetSmallestScale();
    out = NCollisionBounds::OfHalfSize(Vec3(r, r, r));
}
