#include "physics/ShapeTests.h"

#include "physics/NCollisionFeature.h"
#include "physics/NCollisionHit.h"
#include "physics/NCollisionMgr.h"

#include <algorithm>
#include <cmath>

namespace
{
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

// The skin step shared by every feature: false is a miss; otherwise the
// record takes the clamped fraction and the centre's position there.
bool FinishContact(NCollisionHit& hit, const Vec3& normal, const Vec3& contact, const Vec3& start, const Vec3& end)
{
    float fraction = hit.mFraction;
    if (!ClampToSkin(normal, contact, end, fraction, start, SkinMargin()))
        return false;
    hit.mFraction = fraction;
    hit.mPosition = start + (end - start) * fraction;
    return true;
}

// The segment against the front of the plane through point with the given
// normal (a zero normal never hits): on a contact the record is written and
// skin-clamped, and contact is the raw point where the segment meets the plane.
bool SweepFrontOfPlane(const Vec3& normal, const Vec3& point, const Vec3& start, const Vec3& end,
                       NCollisionHit& hit, Vec3& contact)
{
    const Vec3 d = end - start;
    const float approach = Vec3Dot(normal, d);
    if (!(approach < 0.0f))
        return false;
    const float t = (Vec3Dot(normal, point) - Vec3Dot(normal, start)) / approach;
    if (!(t >= 0.0f))
        return false;
    contact = start + d * t;
    WriteContact(hit, contact, normal, t);
    return FinishContact(hit, normal, contact, start, end);
}

float MaxAbs(const Vec3& v)
{
    return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
}

// (p - a) . (n x (b - a)) is the signed distance of p from the edge a -> b
// times the edge's length. The contact point carries the rounding of the
// segment arithmetic, so a point exactly on an edge shared by two triangles
// can come out a hair outside both of them; a tolerance relative to the size
// of the coordinates keeps such a contact inside.
bool InsideEdge(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& n, float tolerance)
{
    const Vec3 edge = b - a;
    return Vec3Dot(p - a, Vec3Cross(n, edge)) >= -tolerance * Vec3Length(edge);
}
} // namespace

bool ClampToSkin(const Vec3& n, const Vec3& contact, const Vec3& end, float& fraction, const Vec3& start,
                 float skin)
{
    const float startDist = Vec3Dot(start, n);
    const float travel = Vec3Dot(end, n) - startDist;
    if (std::fabs(travel) > 0.0f)
    {
        const float limit = (Vec3Dot(contact, n) + skin - startDist) / travel;
        if (limit <= fraction)
            fraction = limit;
        if (!(fraction > 0.0f))
            fraction = 0.0f;
    }
    return fraction <= 1.0f;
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

bool SweepSphereFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end, NCollisionHit& hit)
{
    const Vec3 centre = feature.GetPoint(0);
    const float radius = feature.mGeometry[3];
    const Vec3 d = end - start;
    const Vec3 m = centre - start;
    const float a = Vec3Dot(d, d);
    if (!(a > 0.0f))
        return false;
    const float b = Vec3Dot(d, m);
    const float c = Vec3Dot(m, m) - radius * radius;
    const float disc = b * b - a * c;
    if (!(disc >= 0.0f))
        return false;
    const float t = (b - std::sqrt(disc)) / a;
    if (!(t >= 0.0f))
        return false;
    const Vec3 contact = start + d * t;
    Vec3 normal;
    Vec3Normalize(contact - centre, normal);
    WriteContact(hit, contact, normal, t);
    return FinishContact(hit, normal, contact, start, end);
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
    const float b = 2.0f * Vec3Dot(mp, dp);
    const float c = Vec3Dot(mp, mp) - radius * radius;
    const float disc = b * b - 4.0f * a * c;
    if (!(disc >= 0.0f))
        return false;
    const float t = (-b - std::sqrt(disc)) / (2.0f * a);
    if (!(t >= 0.0f))
        return false;
    const Vec3 contact = start + d * t;
    const Vec3 fromAxis = contact - axisA;
    Vec3 normal;
    Vec3Normalize(fromAxis - Vec3Project(axis, fromAxis), normal);
    WriteContact(hit, contact, normal, t);
    if (!FinishContact(hit, normal, contact, start, end))
        return false;
    return Vec3Dot(contact - axisA, axis) >= 0.0f && Vec3Dot(contact - axisB, axisA - axisB) >= 0.0f;
}

bool SweepTriangleFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end,
                          NCollisionHit& hit)
{
    const Vec3 v0 = feature.GetPoint(0);
    const Vec3 v1 = feature.GetPoint(1);
    const Vec3 v2 = feature.GetPoint(2);
    Vec3 normal;
    Vec3Normalize(Vec3Cross(v1 - v0, v2 - v0), normal);
    Vec3 contact;
    if (!SweepFrontOfPlane(normal, v0, start, end, hit, contact))
        return false;
    const float tolerance =
        1e-5f * (1.0f + std::max({MaxAbs(contact), MaxAbs(v0), MaxAbs(v1), MaxAbs(v2)}));
    return InsideEdge(contact, v0, v1, normal, tolerance) && InsideEdge(contact, v1, v2, normal, tolerance) &&
           InsideEdge(contact, v2, v0, normal, tolerance);
}

bool SweepWallFeature(const NCollisionFeature& feature, const Vec3& start, const Vec3& end, NCollisionHit& hit)
{
    const Vec3 a = feature.GetPoint(0);
    const Vec3 b = feature.GetPoint(1);
    Vec3 along;
    Vec3Normalize(b - a, along);
    Vec3 contact;
    if (!SweepFrontOfPlane(Vec3Cross(along, gUpVector), a, start, end, hit, contact))
        return false;
    // Only a contact whose raw and pulled-back points both lie beyond the same end misses.
    const Vec3 pulled = hit.mPosition;
    const Vec3 ab = b - a;
    const Vec3 ba = a - b;
    const bool beyondA = Vec3Dot(contact - a, ab) < 0.0f && Vec3Dot(pulled - a, ab) < 0.0f;
    const bool beyondB = Vec3Dot(contact - b, ba) < 0.0f && Vec3Dot(pulled - b, ba) < 0.0f;
    return !beyondA && !beyondB;
}
