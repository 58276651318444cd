#pragma once
// An axis-aligned box primitive, never rotated or scaled. Boxes are
// two-dimensional to the queries: against points and boxes they are four
// vertical walls of unlimited height, and their overlap test compares X and Y
// only. Capsules meet them as a full box grown by the capsule. Spheres and
// triangle meshes pass through boxes.

#include "physics/NCollisionInstance.h"

class NCollisionBox : public NRTTIClass<NCollisionInstance, "NCollisionBox">
{
public:
    bool BuildSweepFeatures(NArray<NCollisionHit>& hits, NArray<NCollisionFeature>& features,
                            NCollisionInterface* other, NCollisionInterface* mover,
                            const NCollisionBounds& sweptBounds) override;
    bool Overlaps(NCollisionInterface* other, const Vec3& otherCentre, NCollisionInterface* mover,
                  NArray<NCollisionHit>& hits) override;
    void GetLocalBounds(NCollisionBounds& out) const override;

    const Vec3& GetHalfExtents() const { return mHalfExtents; }
    void SetHalfExtents(const Vec3& halfExtents)
    {
        mHalfExtents = halfExtents;
        FilingChanged();
    }

private:
    Vec3 mHalfExtents; // half sizes along X, Y, Z
};
