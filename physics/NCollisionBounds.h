#pragma once
// An axis-aligned box as the collision code passes it around: the min corner
// and the max corner, six floats in the order min X, Y, Z, max X, Y, Z.

#include "core/MathUtil.h"
#include "core/NVector.h"

#include <cmath>

struct NCollisionBounds
{
    Vec3 mMin;
    Vec3 mMax;

    // The box spanning two points: per-axis minimum and maximum.
    static NCollisionBounds Spanning(const Vec3& a, const Vec3& b)
    {
        return {Vec3(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)),
                Vec3(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z))};
    }

    // The box of a half-size vector; a NaN half size gives 0 on both sides.
    // Grows the box to hold p.
    void Include(const Vec3& p)
    {
        mMin = Vec3(std::fmin(mMin.x, p.x), std::fmin(mMin.y, p.y), std::fmin(mMin.z, p.z));
        mMax = Vec3(std::fmax(mMax.x, p.x), std::fmax(mMax.y, p.y), std::fmax(mMax.z, p.z));
    }

    static NCollisionBounds OfHalfSize(const Vec3& half)
    {
        const Vec3 size(AbsF(half.x), AbsF(half.y), AbsF(half.z));
        return {-size, size};
    }

    // Both boxes overlap on every axis; touching counts.
    bool Overlaps(const NCollisionBounds& o) const
    {
        return OverlapsXY(o) && mMin.z <= o.mMax.z && o.mMin.z <= mMax.z;
    }

    bool OverlapsXY(const NCollisionBounds& o) const
    {
        return mMin.x <= o.mMax.x && o.mMin.x <= mMax.x && mMin.y <= o.mMax.y && o.mMin.y <= mMax.y;
    }

    constexpr bool operator==(const NCollisionBounds&) const = default;
};
