#include "physics/NCollisionCapsule.h"

#include "physics/NCollisionBox.h"
#include "physics/NCollisionMgr.h"
#include "physics/NCollisionPoint.h"
#include "physics/NCollisionSphere.h"
#include "physics/NCollisionTriMesh.h"

namespace
{
// A vertical capsule of the given radius and half axis about centre: the open
// axis cylinder and the two end spheres.
void AppendCapsule(NArray<NCollisionFeature>& features, const Vec3& centre, const Vec3& halfAxis, float radius)
{
    features.Add(NCollisionFeature::Cylinder(centre + halfAxis, centre - halfAxis, radius));
    features.Add(NCollisionFeature::Sphere(centre + halfAxis, radius));
    features.Add(NCollisionFeature::Sphere(centre - halfAxis, radius));
}

// A box of half size e with rounded edges and corners of radius r about
// centre: eight corner spheres, twelve edge cylinders and the six faces
// pushed out by r, two triangles each, wound to face outwards.
void AppendRoundedBox(NArray<NCollisionFeature>& features, const Vec3& centre, const Vec3& e, float r)
{
    const Vec3 c[8] = {
        centre + Vec3(-e.x, -e.y, e.z), centre + Vec3(e.x, -e.y, e.z),  centre + Vec3(e.x, e.y, e.z),
        centre + Vec3(-e.x, e.y, e.z),  centre + Vec3(-e.x, -e.y, -e.z), centre + Vec3(e.x, -e.y, -e.z),
        centre + Vec3(e.x, e.y, -e.z),  centre + Vec3(-e.x, e.y, -e.z),
    };
    for (const Vec3& corner : c)
        features.Add(NCollisionFeature::Sphere(corner, r));

    static constexpr int kEdges[12][2] = {{0, 4}, {1, 5}, {2, 6}, {3, 7}, {0, 1}, {1, 2},
                                          {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}};
    for (const auto& edge : kEdges)
        features.Add(NCollisionFeature::Cylinder(c[edge[0]], c[edge[1]], r));

    struct Face
    {
        Vec3 outward;
        int triangles[2][3];
    };
    const Face faces[6] = {
        {Vec3(0.0f, 0.0f, 1.0f), {{0, 1, 3}, {3, 1, 2}}},
        {Vec3(0.0f, 0.0f, -1.0f), {{5, 4, 6}, {6, 4, 7}}},
        {Vec3(0.0f, -1.0f, 0.0f), {{0, 4, 1}, {1, 4, 5}}},
        {Vec3(1.0f, 0.0f, 0.0f), {{1, 5, 2}, {2, 5, 6}}},
        {Vec3(0.0f, 1.0f, 0.0f), {{2, 6, 3}, {3, 6, 7}}},
        {Vec3(-1.0f, 0.0f, 0.0f), {{3, 7, 0}, {0, 7, 4}}},
    };
    for (const Face& face : faces)
    {
        const Vec3 push = face.outward * r;
        for (const auto& t : face.triangles)
            features.Add(NCollisionFeature::Triangle(c[t[0]] + push, c[t[1]] + push, c[t[2]] + push));
    }
}
} // namespace

bool NCollisionCapsule::BuildSweepFeatures(NArray<NCollisionHit>& hits, NArray<NCollisionFeature>& features,
                                           NCollisionInterface* other, NCollisionInterface* mover,
                                           const NCollisionBounds& sweptBounds)
{
    if (auto* mesh = DynamicCast<NCollisionTriMesh>(other))
        return mesh->BuildSweepFeatures(hits, features, this, mover, sweptBounds);

    // Grown shapes are symmetric, so they stand about the candidate: this
    // capsule, or the other primitive when a candidate handed the pair on.
    Vec3 centre;
    if (this == mover && other != nullptr)
        other->GetWorldPosition(centre);
    else
        GetWorldPosition(centre);
    const Vec3 halfAxis = gUpVector * mHalfHeight;

    if (auto* box = DynamicCast<NCollisionBox>(other))
    {
        const Vec3& half = box->GetHalfExtents();
        AppendRoundedBox(features, centre, Vec3(half.x, half.y, half.z + mHalfHeight), mRadius);
    }
    else if (auto* sphere = DynamicCast<NCollisionSphere>(other))
    {
        AppendCapsule(features, centre, halfAxis, sphere->GetRadius() + mRadius);
    }
    else if (DynamicCast<NCollisionPoint>(other) != nullptr)
    {
        AppendCapsule(features, centre, halfAxis, mRadius);
    }
    else if (auto* capsule = DynamicCast<NCollisionCapsule>(other))
    {
        AppendCapsule(features, centre, gUpVector * (mHalfHeight + capsule->GetHalfHeight()),
                      mRadius + capsule->GetRadius());
    }
    return true;
}

bool NCollisionCapsule::Overlaps(NCollisionInterface* other, const Vec3& otherCentre,
                                 NCollisionInterface* /*mover*/, NArray<NCollisionHit>& hits)
{
    float reach = 0.0f;
    if (DynamicCast<NCollisionPoint>(other) != nullptr)
        reach = mRadius;
    else if (auto* sphere = DynamicCast<NCollisionSphere>(other))
        reach = mRadius + sphere->GetRadius();
    else
        return false;

    Vec3 centre;
    GetWorldPosition(centre);
    const Vec3 top = centre + gUpVector * mHalfHeight;
    const Vec3 bottom = centre - gUpVector * mHalfHeight;
    const float reachSq = reach * reach;
    bool overlap = Vec3LengthSq(otherCentre - top) <= reachSq || Vec3LengthSq(otherCentre - bottom) <= reachSq;
    const Vec3 axis = top - bottom;
    // Without an axis segment the end spheres already said everything (and a
    // zero axis has no line to measure from).
    if (!overlap && Vec3LengthSq(axis) > 0.0f && Vec3Dot(otherCentre - bottom, axis) >= 0.0f &&
        Vec3Dot(otherCentre - top, bottom - top) >= 0.0f)
    {
        const Vec3 fromBottom = otherCentre - bottom;
        overlap = Vec3LengthSq(fromBottom - Vec3Project(axis, fromBottom)) <= reachSq;
    }
    return ReportOverlap(overlap, hits);
}

void NCollisionCapsule::GetLocalBounds(NCollisionBounds& out) const
{
    out = NCollisionBounds::OfHalfSize(Vec3(mRadius, mRadius, mHalfHeight + mRadius));
}
