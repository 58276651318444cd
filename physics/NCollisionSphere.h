#pragma once
// A sphere primitive. Its radius is scaled by the smallest component of its
// owner's scale in its bounds and when it meets another sphere or a triangle
// mesh; capsules and overlap tests use the raw radius. Points and boxes pass
// through spheres.

#include "physics/NCollisionInstance.h"

class NCollisionSphere : public NRTTIClass<NCollisionInstance, "NCollisionSphere">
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

private:
    float mRadius = 0.0f;
};
