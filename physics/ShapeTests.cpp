#include "physics/ShapeTests.h"

#include "physics/NCollisionFeature.h"
#include "physics/NCollisionHit.h"
#include "physics/NCollisionMgr.h"

#include <algorithm>
#include <cmath>

namespace
{
// How far outside a triangle's edges a contact still counts, as a share of
// its longest edge: the contact point carries the rounding of the segment
// arithmetic, so a point exactly on an edge shared by two triangles can come
// out a hair outside both of them. Relative to the triangle, not to the
// coordinates, so a miss far from the origin stays a miss.
constexpr float kEdgeSlack = 1e-4f;

// A contact on a sphere or cylinder whose normal is within this share of the
// move's length of perpendicular to it only grazes the surface: the move goes
// on through a sliver at most radius * kGrazing^2 / 2 deep. Without it a
// mover resting on a curved feature and sliding along its top would meet it
// again at fraction 0 after every slide and stop.
constexpr float kGrazing = 1e-3f;

float SkinMargin()
{
    return NCollisionMgr::GetInstance()->GetSkinMargin();
}

void WriteContact(NCollisionHit& hit, const Vec3& position, const Vec3& normal, float fraction)
{
    hit.mPrimitive = NHandle();
    hit.mPosition = position;
    hit.mNormal = normal;
    hit.mFraction = fraction;
}

// The skin clamp with the contact and the end given relative to the start,
// which keeps the skin's few hundredths of a unit far from the origin.
bool ClampToSkinRelative(const Vec3& n, const Vec3& contact, const Vec3& move, float& fraction, float skin)
{
    const float travel = Vec3Dot(move, n);
    if (std::fabs(travel) > 0.0f)
    {
        const float limit = (Vec3Dot(contact, n) + skin) / travel;
        if (limit <= fraction)
            fraction = limit;
        if (!(fraction > 0.0f))
            fraction = 0.0f;
    }
    return fraction <= 1.0f;
}

// The skin step shared by every feature: false is a miss; otherwise the
// record takes the clamped fraction and the centre's position there. offset
// is the raw contact relative to start.
bool FinishContact(NCollisionHit& hit, const Vec3& normal, const Vec3& offset, const Vec3& start, const Vec3& end)
{
    const Vec3 d = end - start;
    float fraction = hit.mFraction;
    if (!ClampToSkinRelative(normal, offset, d, fraction, SkinMargin()))
        return false;
    hit.mFraction = fraction;
    hit.mPosition = start + d * fraction;
    return true;
}

// The segment against the front of the plane through point with the given
// normal (a zero normal never hits): on a contact the record is written and
// skin-clamped, and offset is the raw point where the segment meets the
// plane, relative to start.
bool SweepFrontOfPlane(const Vec3& normal, const Vec3& point, const Vec3& start, const Vec3& end,
                       NCollisionHit& hit, Vec3& offset)
{
    const Vec3 d = end - start;
    const float approach = Vec3Dot(normal, d);
    if (!(approach < 0.0f))
        return false;
    const float t = Vec3Dot(normal, point - start) / approach;
    if (!(t >= 0.0f))
        return false;
    offset = d * t;
    WriteContact(hit, start + offset, normal, t);
    return FinishContact(hit, normal, offset, start, end);
}

// False when a contact with this normal only grazes the surface; a zero
// normal (a feature shrunk to a point or line) still makes contact.
bool Approaches(const Vec3& normal, const Vec3& d, float moveLengthSq)
{
    return !(Vec3LengthSq(normal) > 0.0f) || Vec3Dot(normal, d) < -kGrazing * std::sqrt(moveLengthSq);
}

// (p - a) . (n x edge), with p - a given, is the signed distance of p from
// the edge times the edge's length.
bool InsideEdge(const Vec3& fromA, const Vec3& edge, float edgeLength, const Vec3& n, float slack)
{
    return Vec3Dot(fromA, Vec3Cross(n, edge)) >= -slack * edgeLength;
}
} // namespace

bool ClampToSkin(const Vec3& n, const Vec3& contact, const Vec3& end, float& fraction, const Vec3& start,
                 float skin)
{
    return ClampToSkinRelative(n, contact - start, end - start, fraction, skin);
}

bool SweepFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end, NCollisionHit& hit)
{
    switch (feature.mKind)
    {
    case kFeatureSphere:
        return SweepSphereFeature(feature, start, end, hit);
    case kFeatureCylinder:
        return SweepCylinderFeature(feature, start, end, hit);
    case kFeatureTriangle:
        return SweepTriangleFeature(feature, start, end, hit);
    case kFeatureWall:
        return SweepWallFeature(feature, start, end, hit);
    default:
        return false;
    }
}

// The sphere and cylinder take the line's squared distance from the centre
// (axis) directly rather than as b^2 - ac, whose cancellation turns a line
// that grazes the surface into one that cuts it.
bool SweepSphereFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end, NCollisionHit& hit)
{
    const Vec3 centre = feature.GetPoint(0);
    const float radius = feature.mGeometry[3];
    const Vec3 d = end - start;
    const Vec3 m = centre - start;
    const float a = Vec3Dot(d, d);
    if (!(a > 0.0f))
        return false;
    const float closest = Vec3Dot(d, m) / a;
    const Vec3 apart = m - d * closest;
    const float disc = radius * radius - Vec3Dot(apart, apart);
    if (!(disc >= 0.0f))
        return false;
    const float t = closest - std::sqrt(disc / a);
    if (!(t >= 0.0f))
        return false;
    const Vec3 offset = d * t;
    Vec3 normal;
    Vec3Normalize(offset - m, normal);
    if (!Approaches(normal, d, a))
        return false;
    WriteContact(hit, start + offset, normal, t);
    return FinishContact(hit, normal, offset, start, end);
}

bool SweepCylinderFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end,
                          NCollisionHit& hit)
{
    const Vec3 axisA = feature.GetPoint(0);
    const Vec3 axisB = feature.GetPoint(1);
    const float radius = feature.mGeometry[6];
    const Vec3 axis = axisB - axisA;
    const Vec3 d = end - start;
    // A zero axis projects everything onto itself: dp is 0 and nothing hits.
    const Vec3 dp = d - Vec3Project(axis, d);
    const Vec3 m = start - axisA;
    const Vec3 mp = m - Vec3Project(axis, m);
    const float a = Vec3Dot(dp, dp);
    if (!(a > 0.0f))
        return false;
    const float closest = -Vec3Dot(mp, dp) / a;
    const Vec3 apart = mp + dp * closest;
    const float disc = radius * radius - Vec3Dot(apart, apart);
    if (!(disc >= 0.0f))
        return false;
    const float t = closest - std::sqrt(disc / a);
    if (!(t >= 0.0f))
        return false;
    const Vec3 offset = d * t;
    const Vec3 fromA = m + offset;
    Vec3 normal;
    Vec3Normalize(fromA - Vec3Project(axis, fromA), normal);
    if (!Approaches(normal, d, Vec3Dot(d, d)))
        return false;
    WriteContact(hit, start + offset, normal, t);
    if (!FinishContact(hit, normal, offset, start, end))
        return false;
    return Vec3Dot(fromA, axis) >= 0.0f && Vec3Dot(fromA - axis, axis) <= 0.0f;
}

bool SweepTriangleFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end,
                          NCollisionHit& hit)
{
    const Vec3 v0 = feature.GetPoint(0);
    const Vec3 v1 = feature.GetPoint(1);
    const Vec3 v2 = feature.GetPoint(2);
    const Vec3 e0 = v1 - v0;
    const Vec3 e1 = v2 - v1;
    const Vec3 e2 = v0 - v2;
    Vec3 normal;
    Vec3Normalize(Vec3Cross(e0, v2 - v0), normal);
    Vec3 offset;
    if (!SweepFrontOfPlane(normal, v0, start, end, hit, offset))
        return false;
    // The contact relative to each corner: start - corner is exact for nearby
    // points, so the test keeps its precision far from the origin.
    const float l0 = Vec3Length(e0);
    const float l1 = Vec3Length(e1);
    const float l2 = Vec3Length(e2);
    const float slack = kEdgeSlack * std::max({l0, l1, l2});
    return InsideEdge((start - v0) + offset, e0, l0, normal, slack) &&
           InsideEdge((start - v1) + offset, e1, l1, normal, slack) &&
           InsideEdge((start - v2) + offset, e2, l2, normal, slack);
}

bool SweepWallFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end, NCollisionHit& hit)
{
    const Vec3 a = feature.GetPoint(0);
    const Vec3 b = feature.GetPoint(1);
    Vec3 along;
    Vec3Normalize(b - a, along);
    Vec3 offset;
    if (!SweepFrontOfPlane(Vec3Cross(along, gUpVector), a, start, end, hit, offset))
        return false;
    // Only a contact whose raw and pulled-back points both lie beyond the same end misses.
    const Vec3 pulled = (end - start) * hit.mFraction;
    const Vec3 ab = b - a;
    const Vec3 fromA = start - a;
    const Vec3 fromB = start - b;
    const bool beyondA = Vec3Dot(fromA + offset, ab) < 0.0f && Vec3Dot(fromA + pulled, ab) < 0.0f;
    const bool beyondB = Vec3Dot(fromB + offset, ab) > 0.0f && Vec3Dot(fromB + pulled, ab) > 0.0f;
    return !beyondA && !beyondB;
}
