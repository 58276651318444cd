#pragma once
// One simple shape that the centre of a moving primitive is swept against: a
// candidate primitive grown by the mover's shape is described by a handful of
// these (spheres, open cylinders, one-sided triangles and vertical walls), so
// the mover itself can be treated as a point.

#include "core/NHashedString.h"
#include "core/NVector.h"

#include <cstdint>

enum NCollisionFeatureKind : int32_t
{
    kFeatureNone = 0,
    kFeatureSphere = 1,   // centre, radius
    kFeatureCylinder = 2, // axis end A, axis end B, radius; the ends are open
    kFeatureTriangle = 3, // V0, V1, V2; the front face follows the winding
    kFeatureInert = 4,    // never hit
    kFeatureWall = 5,     // end A, end B: the vertical plane through them, unlimited in height
};

struct NCollisionFeature
{
    int32_t mKind = kFeatureNone;
    float mGeometry[12] = {};          // per kind, see NCollisionFeatureKind; unused floats stay 0
    NHashedString mSurface;            // "NULL" unless a surface override remaps it
    uint8_t mSurfaceFlag = 0;
    float mSurfaceValue = 0.0f;

    static NCollisionFeature Sphere(const Vec3& centre, float radius)
    {
        NCollisionFeature f;
        f.mKind = kFeatureSphere;
        f.SetPoint(0, centre);
        f.mGeometry[3] = radius;
        return f;
    }

    static NCollisionFeature Cylinder(const Vec3& a, const Vec3& b, float radius)
    {
        NCollisionFeature f;
        f.mKind = kFeatureCylinder;
        f.SetPoint(0, a);
        f.SetPoint(1, b);
        f.mGeometry[6] = radius;
        return f;
    }

    static NCollisionFeature Triangle(const Vec3& v0, const Vec3& v1, const Vec3& v2)
    {
        NCollisionFeature f;
        f.mKind = kFeatureTriangle;
        f.SetPoint(0, v0);
        f.SetPoint(1, v1);
        f.SetPoint(2, v2);
        return f;
    }

    static NCollisionFeature Wall(const Vec3& a, const Vec3& b)
    {
        NCollisionFeature f;
        f.mKind = kFeatureWall;
        f.SetPoint(0, a);
        f.SetPoint(1, b);
        return f;
    }

    // The index-th group of three geometry floats as a point.
    Vec3 GetPoint(int index) const
    {
        return Vec3(mGeometry[index * 3], mGeometry[index * 3 + 1], mGeometry[index * 3 + 2]);
    }

    void SetPoint(int index, const Vec3& p)
    {
        mGeometry[index * 3] = p.x;
        mGeometry[index * 3 + 1] = p.y;
        mGeometry[index * 3 + 2] = p.z;
    }
};
