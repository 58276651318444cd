#include "physics/NCollisionBox.h"

#include "physics/NCollisionCapsule.h"
#include "physics/NCollisionPoint.h"

namespace
{
// Four walls around centre, corners counter-clockwise seen from above, so
// that every wall faces outwards. The walls ignore z; it is kept for reading.
void AppendWalls(NArray<NCollisionFeature>& features, const Vec3& centre, const Vec3& half)
{
    const float z = centre.z + half.z;
    const Vec3 corners[4] = {
        Vec3(centre.x - half.x, centre.y - half.y, z),
        Vec3(centre.x + half.x, centre.y - half.y, z),
        Vec3(centre.x + half.x, centre.y + half.y, z),
        Vec3(centre.x - half.x, centre.y + half.y, z),
    };
    for (int i = 0; i < 4; ++i)
        features.Add(NCollisionFeature::Wall(corners[i], corners[(i + 1) % 4]));
}

bool InRectangle(float x, float y, const Vec3& centre, const Vec3& half)
{
    return x >= centre.x - half.x && x <= centre.x + half.x && y >= centre.y - half.y && y <= centre.y + half.y;
}
} // namespace

bool NCollisionBox::BuildSweepFeatures(NArray<NCollisionHit>& hits, NArray<NCollisionFeature>& features,
                                       NCollisionInterface* other, NCollisionInterface* mover,
                                       const NCollisionBounds& sweptBounds)
{
    // The walls stand about the candidate: this box, or the point that handed
    // the pair on when this box is the mover (walls about the mover's own
    // start would face away from its whole move).
    Vec3 centre;
    if (this == mover && other != nullptr)
        other->GetWorldPosition(centre);
    else
        GetWorldPosition(centre);
    if (auto* box = DynamicCast<NCollisionBox>(other))
        AppendWalls(features, centre, mHalfExtents + box->GetHalfExtents());
    else if (DynamicCast<NCollisionPoint>(other) != nullptr)
        AppendWalls(features, centre, mHalfExtents);
    else if (DynamicCast<NCollisionCapsule>(other) != nullptr)
        return other->BuildSweepFeatures(hits, features, this, mover, sweptBounds);
    return true;
}

bool NCollisionBox::Overlaps(NCollisionInterface* other, const Vec3& otherCentre, NCollisionInterface* /*mover*/,
                             NArray<NCollisionHit>& hits)
{
    Vec3 centre;
    GetWorldPosition(centre);
    bool overlap = false;
    if (auto* box = DynamicCast<NCollisionBox>(other))
    {
        const Vec3& o = box->GetHalfExtents();
        const Vec3& h = mHalfExtents;
        overlap = centre.x - h.x <= otherCentre.x + o.x && otherCentre.x - o.x <= centre.x + h.x &&
                  centre.y - h.y <= otherCentre.y + o.y && otherCentre.y - o.y <= centre.y + h.y;
    }
    else if (DynamicCast<NCollisionPoint>(other) != nullptr)
    {
        overlap = InRectangle(otherCentre.x, otherCentre.y, centre, mHalfExtents);
    }
    return ReportOverlap(overlap, hits);
}

void NCollisionBox::GetLocalBounds(NCollisionBounds& out) const
{
    out = NCollisionBounds::OfHalfSize(mHalfExtents);
}
