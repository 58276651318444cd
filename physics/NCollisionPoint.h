#pragma once
// A point primitive: no extent. It collides by handing the pair to the other
// shape's feature builder; two points never collide, and a point reports no
// overlap of its own.

#include "physics/NCollisionInstance.h"

class NCollisionPoint : public NRTTIClass<NCollisionInstance, "NCollisionPoint">
{
public:
    bool BuildSweepFeatures(NArray<NCollisionHit>& hits, NArray<NCollisionFeature>& features,
                            NCollisionInterface* other, NCollisionInterface* mover,
                            const NCollisionBounds& sweptBounds) override;
    bool Overlaps(NCollisionInterface* /*other*/, const Vec3& /*otherCentre*/, NCollisionInterface* /*mover*/,
                  NArray<NCollisionHit>& /*hits*/) override
    {
        return false;
    }
    void GetLocalBounds(NCollisionBounds& out) const override { out = NCollisionBounds(); }
};
