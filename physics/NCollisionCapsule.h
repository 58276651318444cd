#pragma once
// A capsule primitive standing along Z through its centre: an axis segment
// of half length mHalfHeight with hemispheres of mRadius at both ends, so it
// reaches mHalfHeight + mRadius above and below the centre. Its size ignores
// the owner's scale. A zero half height makes it a sphere.

#include "physics/NCollisionInstance.h"

class NCollisionCapsule : public NRTTIClass<NCollisionInstance, "NCollisionCapsule">
{
public:
    bool BuildSweepFeatures(NArray<NCollisionHit>& hits, NArray<NCollisionFeature>& features,
                            NCollisionInterface* other, NCollisionInterface* mover,
                            const NCollisionBounds& sweptBounds) override;
    bool Overlaps(NCollisionInterface* other, const Vec3& otherCentre, NCollisionInterface* mover,
                  NArray<NCollisionHit>& hits) override;
    void GetLocalBounds(NCollisionBounds& out) const override;

    float GetRadius() const { return mRadius; }
    void SetRadius(float radius)
    {
        mRadius = radius;
        FilingChanged();
    }
    float GetHalfHeight() const { return mHalfHeight; }
    void SetHalfHeight(float halfHeight)
    {
        mHalfHeight = halfHeight;
        FilingChanged();
    }

private:
    float mRadius = 0.0f;
    float mHalfHeight = 0.0f; // half the axis segment; the collision component stores half its "Height"
};
