#pragma once
// The record of one contact that a collision query reports. Inside a sweep
// mPosition is the mover's shape centre at the contact; the sweep hands it
// back as the owner's position. Plain value: copies copy every field.

#include "core/NHandle.h"
#include "core/NVector.h"
#include "physics/NCollisionFeature.h"

#include <limits>

struct NCollisionHit
{
    NHandle mPrimitive;     // the primitive hit; null in a record that only carries a final position
    Vec3 mPosition;         // where the mover was at the contact
    Vec3 mNormal;           // the normal the response uses; the mover's transform source may change it
    Vec3 mSurfaceNormal;    // the normal as the shape test found it
    float mFraction = std::numeric_limits<float>::infinity(); // of the swept segment; +inf: no contact
    float mReserved = 0.0f; // always 0
    NCollisionFeature mFeature; // the feature that was hit
};
