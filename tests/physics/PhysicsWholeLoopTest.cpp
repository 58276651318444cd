// Whole fixed-step loops: entities spawned from their definitions move
// through the tick manager's fixed steps over a triangle-mesh floor exactly as
// the frame loop runs them.

#include "tests/physics/BounceDriver.h"
#include "tests/physics/PhysicsTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// A ball of radius 0.5 with one jump of height 2 reached in 0.5 s: gravity
// 16, terminal velocity 8. The player controller (reading no input) drives it.
std::string DroppedBall(bool terminalVelocity)
{
    return std::string(R"(<Ball>
  <Spatial><Position><Vector X="1" Y="3" Z="10"/></Position></Spatial>
  <Collision>
    <Primitive Name="Ball" Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive>
  </Collision>
  <Physics)") +
           (terminalVelocity ? "" : R"( SuppressTerminal="true")") + R"(>
    <Constants Default="true" JumpTime="0.5"><Jump Height="2"/></Constants>
    <Event Name="OnLand"><Action Text="note landed"/></Event>
  </Physics>
  <PlayerController/>
</Ball>)";
}

// The fixed step a falling body takes, written out on its own: the position
// moves by the velocity and half the previous step's acceleration, the
// velocity by the mean of the two accelerations, the fall is limited by the
// terminal velocity. Returns the first step whose move would bring the centre
// below the resting height.
int PredictLandingStep(float z, float gravity, float terminal, float restHeight, float dt)
{
    float v = 0.0f;
    float previousAcceleration = 0.0f; // spawned at rest
    for (int step = 1; step < 100000; ++step)
    {
        z += v * dt + 0.5f * previousAcceleration * dt * dt;
        v += 0.5f * (previousAcceleration - gravity) * dt;
        if (terminal > 0.0f && v < -terminal)
            v = -terminal;
        previousAcceleration = -gravity;
        if (z < restHeight)
            return step;
    }
    return -1;
}

class PhysicsWholeLoopTest : public PhysicsTestFixture
{
};

TEST_F(PhysicsWholeLoopTest, ADroppedBallLandsWhenTheRecurrencePredictsAndRests)
{
    for (const bool terminalVelocity : {true, false})
    {
        SCOPED_TRACE(terminalVelocity ? "with terminal velocity" : "without terminal velocity");
        sNotes.clear();
        MakeFlatFloor();
        NEntity* ball = SpawnXml(terminalVelocity ? "Ball.ndd" : "FreeBall.ndd", DroppedBall(terminalVelocity));
        ASSERT_NE(ball, nullptr);
        NPhysicsComponent* physics = Physics(ball);
        NSpatialComponent* spatial = Spatial(ball);
        ASSERT_NE(physics, nullptr);
        ASSERT_NE(spatial, nullptr);
        EXPECT_FLOAT_EQ(spatial->GetCurrent().mPosition.z, 10.0f); // nothing within reach below
        ASSERT_FLOAT_EQ(physics->CANON_GRAV_DOWN, 16.0f);
        ASSERT_FLOAT_EQ(physics->TERMINAL_VELOCITY, 8.0f);

        const float restHeight = 0.5f + NCollisionMgr::GetInstance()->GetSkinMargin();
        const int predicted = PredictLandingStep(10.0f, 16.0f, terminalVelocity ? 8.0f : 0.0f, restHeight, kStep);
        int landed = -1;
        for (int step = 1; step <= predicted + 120; ++step)
        {
            Step();
            if (landed < 0 && physics->bGrounded)
                landed = step;
            ASSERT_GE(spatial->GetCurrent().mPosition.z, restHeight - 1e-4f) << "step " << step;
        }
        EXPECT_EQ(landed, predicted);
        EXPECT_EQ(predicted, terminalVelocity ? 86 : 66);
        EXPECT_NEAR(spatial->GetCurrent().mPosition.z, restHeight, 1e-4f);
        EXPECT_FLOAT_EQ(spatial->GetCurrent().mPosition.x, 1.0f);
        EXPECT_FLOAT_EQ(spatial->GetCurrent().mPosition.y, 3.0f);
        EXPECT_TRUE(physics->bGrounded);
        EXPECT_EQ(spatial->GetCurrent().mVelocity, Vec3());
        EXPECT_EQ(CountNotes("landed"), 1);

        Delete(ball);
    }
}

// A valley of two floors tilted 10 degrees towards each other along the x
// axis; a ball that only rolls (a body without input, as capsule toys are)
// falls onto one side moving along the valley.
TEST_F(PhysicsWholeLoopTest, ABallRollingAlongATiltedFloorKeepsRollingAndNeverSinks)
{
    const float slope = std::tan(10.0f * kDegToRad);
    const float width = 20.0f;
    const float rise = width * slope;
    // Cross-section: (y, z) = (-20, rise) down to (0, 0) up to (20, rise).
    MakeFloorMesh({Vec3(-10, -width, rise), Vec3(500, -width, rise), Vec3(500, 0, 0), Vec3(-10, 0, 0),
                   Vec3(500, width, rise), Vec3(-10, width, rise)},
                  {0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5});
    NEntity* ball = SpawnXml("Roller.ndd", R"(<Roller>
  <Spatial>
    <Position><Vector X="0" Y="-8" Z="20"/></Position>
    <Velocity><Vector X="2"/></Velocity>
  </Spatial>
  <Collision>
    <Primitive Name="Ball" Type="Sphere" Default="true" Response="roll"><Shape Radius="0.5"/></Primitive>
  </Collision>
  <Physics><Constants Default="true" JumpTime="0.5"><Jump Height="2"/></Constants></Physics>
</Roller>)");
    ASSERT_NE(ball, nullptr);
    NSpatialComponent* spatial = Spatial(ball);
    NPhysicsComponent* physics = Physics(ball);
    BounceDriver driver(physics);

    // Height of the ball's centre above the nearer face, along that face's normal.
    const float cosine = std::cos(10.0f * kDegToRad);
    auto clearance = [&](const Vec3& p) { return (p.z - std::fabs(p.y) * slope) * cosine; };
    const float radius = 0.5f;
    float lowest = clearance(spatial->GetCurrent().mPosition);
    for (int step = 1; step <= 10000; ++step)
    {
        Step();
        const Vec3& p = spatial->GetCurrent().mPosition;
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "step " << step;
        lowest = std::fmin(lowest, clearance(p));
        ASSERT_GE(clearance(p), radius) << "sank into the floor at step " << step;
    }
    const Vec3& p = spatial->GetCurrent().mPosition;
    const Vec3& v = spatial->GetCurrent().mVelocity;
    EXPECT_NEAR(v.x, 2.0f, 0.01f) << "still rolling along the valley";
    EXPECT_NEAR(p.x, 2.0f * 10000.0f * kStep, 0.5f);
    EXPECT_LT(std::fabs(p.y), 0.5f) << "settled into the valley";
    EXPECT_GE(lowest, radius);
}
} // namespace
