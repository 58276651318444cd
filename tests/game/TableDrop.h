#pragma once
// A unit sphere dropped on the table's collision mesh (group 2) among the
// primitives: it rests on the bed, and rolled towards the (+X, +Y) corner
// pocket under a pull down it drops into the well and rests on its floor.

#include "core/NArray.h"
#include "game/TableMesh.h"
#include "physics/CollisionQueries.h"
#include "tests/physics/CollisionTestSupport.h"

#include <gtest/gtest.h>

inline void ExpectDroppedBallRestsAndRollsIntoAPocket(const NArray<NCollisionInterface*>& primitives)
{
    constexpr float kRadius = 1.0f;
    const float rest = kRadius + kDefaultSkinMargin;
    auto ball = MakeSphere(kRadius);
    NArray<NCollisionHit> hits;

    EXPECT_FALSE(SweepPrimitive(ball.get(), Vec3(0, 0, 10), Vec3(0, 0, -10), primitives, hits, 0, 2));
    ASSERT_GT(hits.GetCount(), 0u);
    Vec3 position = hits[hits.GetCount() - 1].mPosition;
    ExpectNear3(position, Vec3(0, 0, rest));
    EXPECT_NEAR(hits[0].mNormal.z, 1.0f, 1e-5f);

    // At rest: a push down goes nowhere.
    SweepPrimitive(ball.get(), position, position - Vec3(0, 0, 0.5f), primitives, hits, 0, 2);
    ExpectNear3(hits[hits.GetCount() - 1].mPosition, Vec3(0, 0, rest));

    TableDimensions dimensions;
    GetDefaultTableDimensions(dimensions);
    const TableFrame f = ComputeTableFrame(dimensions);
    for (int step = 0; step < 400; ++step)
    {
        Vec3 towards(f.mM.x - position.x, f.mM.y - position.y, 0.0f);
        const float distance = Vec3Length(towards);
        if (distance > 0.25f)
            towards *= 0.25f / distance;
        SweepPrimitive(ball.get(), position, position + towards - Vec3(0, 0, 0.25f), primitives, hits, 0, 2);
        position = hits[hits.GetCount() - 1].mPosition;
        ASSERT_GT(position.z, f.mZb) << "fell through at step " << step;
    }
    EXPECT_NEAR(position.z, f.mZb + rest, 1e-3f);
    EXPECT_LT(Vec3Length(Vec3(position.x - f.mM.x, position.y - f.mM.y, 0)), f.mR - kRadius + 1e-3f);
}
