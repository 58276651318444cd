#pragma once
// Parts of a vector about the world's up axis (gUpVector): the vertical part
// is its projection on the axis, the horizontal part the rest.

#include "core/NVector.h"
#include "physics/NCollisionMgr.h"

inline Vec3 VerticalPart(const Vec3& v)
{
    return Vec3Project(gUpVector, v);
}

inline Vec3 HorizontalPart(const Vec3& v)
{
    return v - Vec3Project(gUpVector, v);
}

// How far v points up (v . up).
inline float UpComponent(const Vec3& v)
{
    return Vec3Dot(v, gUpVector);
}
