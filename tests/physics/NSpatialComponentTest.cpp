// The spatial component: loading and saving its state, integration, the
// velocity responses of its move, carrying riders, pushing, and the render
// state between fixed steps.

#include "components/NBasingComponent.h"
#include "components/NPusherComponent.h"
#include "entity/EZNode.h"
#include "physics/CollisionQueries.h"
#include "tests/physics/PhysicsTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
// A ball of radius 0.5 without a controller: its physics component only
// answers the move's questions. Extra keys of its primitive, its constants
// and its physics block's children.
std::string Ball(const std::string& primitiveKeys, const std::string& constantsKeys = "",
                 const std::string& physicsChildren = "", const std::string& blocksAfter = "")
{
    // The arguments are pasted in as they are: primitiveKeys into the Primitive tag, constantsKeys
    // into Constants, physicsChildren behind it inside Physics, and blocksAfter behind the Physics
    // block. So keys must be whole name and value pairs.
    return R"(<Ball><Spatial><Position><Vector Z="30"/></Position></Spatial>
  <Collision><Primitive Name="Ball" Type="Sphere" Default="true" )" +
           primitiveKeys + R"(><Shape Radius="0.5"/></Primitive></Collision>
  <Physics><Constants Default="true" )" +
           constantsKeys + "/>" + physicsChildren + "</Physics>" + blocksAfter + "</Ball>";
}

class NSpatialComponentTest : public PhysicsTestFixture
{
protected:
    // A blocking wall in the plane x = 1, facing -x.
    void MakeWall()
    {
        // The winding decides the facing: for corners 0, 2, 1 the edges (0, 20, 20) and (0, 20, 0)
        // have the cross product (-400, 0, 0), so the front looks to -x. The mesh takes the
        // fixture's one floor slot, so a wall and a floor cannot stand in the same test.
        MakeFloorMesh({Vec3(1, -10, -10), Vec3(1, 10, -10), Vec3(1, 10, 10), Vec3(1, -10, 10)}, {0, 2, 1, 0, 3, 2});
    }

    // Places the ball at start with velocity v and runs its move of one step.
    static void MoveFrom(NSpatialComponent* spatial, const Vec3& start, const Vec3& v, float dt)
    {
        // Move gets its path as arguments, but the response changes the stored velocity, so the
        // two are made to agree here. Both writes come before the snap.
        spatial->GetCurrent().mPosition = start;
        spatial->GetCurrent().mVelocity = v;
        spatial->SnapToCurrent();
        spatial->Move(start, start + v * dt, dt);
    }
};

// Whoever changes a body's current state through GetCurrent, even without
// SnapToCurrent, has the next sweep meet the body where it now stands.
TEST_F(NSpatialComponentTest, ABodyPlacedThroughItsCurrentStateIsMetWhereItNowStands)
{
    NEntity* mover = SpawnNamed("Mover", Ball(""));
    NEntity* blocker = SpawnNamed("Blocker", R"(<Blocker>
  <Spatial><Position><Vector X="100" Z="30"/></Position></Spatial>
  <Collision Blocker="True">
    <Primitive Name="Body" Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive>
  </Collision>
</Blocker>)");
    NCollisionInterface* ball = GetComponent<NCollisionComponent>(mover)->GetActivePrimitive();
    ASSERT_NE(ball, nullptr);
    NArray<NCollisionHit> hits;
    EXPECT_TRUE(SweepPrimitive(ball, Vec3(0, 0, 30), Vec3(6, 0, 30), NCollisionMgr::GetInstance()->GetPrimitiveList(),
                               hits, 0, 0xFFFFFFFFu));

    Spatial(blocker)->GetCurrent().mPosition = Vec3(3, 0, 30);
    EXPECT_FALSE(SweepPrimitive(ball, Vec3(0, 0, 30), Vec3(6, 0, 30), NCollisionMgr::GetInstance()->GetPrimitiveList(),
                                hits, 0, 0xFFFFFFFFu));
    ASSERT_EQ(hits.GetCount(), 2u);
    // mPosition is where the ball's centre stands at contact, not the touching point: 3 less both
    // radii of 0.5 is 2, less a gap of 0.015 gives 1.985.
    ExpectNear3(hits[0].mPosition, Vec3(1.985f, 0, 30));
}

TEST_F(NSpatialComponentTest, LoadingScalesByUnitsAndRestoresSavedStateExactly)
{
    // The fixture emptied the converter list in SetUp and puts the old one back in TearDown, so
    // this converter does not reach other tests.
    AddUnitConverter([](NHashedString unit) { return unit == NHashedString::FromText("Feet") ? 12.0f : 1.0f; });
    NEntity* entity = SpawnNamed("Placed", R"(<Placed><Spatial Units="Feet">
  <Position><Vector X="2"/></Position><Velocity><Vector Y="1" Z="nan"/></Velocity>
  <Rotation><Vector Angle="1.5707964"><Axis Z="1"/></Vector></Rotation>
</Spatial></Placed>)");
    NSpatialComponent* spatial = Spatial(entity);
    const NSpatialState& s = spatial->GetCurrent();
    EXPECT_FLOAT_EQ(s.mPosition.x, 24.0f);
    EXPECT_EQ(s.mVelocity, Vec3(0, 12, 0)) << "a value that is no number is left out";
    EXPECT_EQ(s.mScale, Vec3(12, 12, 12));
    EXPECT_NEAR(s.mRotation.w, 0.70710677f, 1e-6f);
    EXPECT_NEAR(s.mRotation.z, 0.70710677f, 1e-6f);
    EXPECT_EQ(spatial->GetPrevious().mPosition, s.mPosition);
    EXPECT_EQ(spatial->GetRender().mPosition, s.mPosition);

    NDefNode saved;
    NArray<NString> strings;
    spatial->GetCurrent().mPosition = Vec3(1.5f, -2.25f, 3.125f);
    spatial->Save(saved, strings);
    NSpatialComponent restored;
    // The saved values come back without the units being applied again: x stays 1.5 and does not
    // become 18, and the scale stays 12, not 144.
    restored.Load(saved, strings, true);
    EXPECT_EQ(restored.GetCurrent().mPosition, Vec3(1.5f, -2.25f, 3.125f));
    EXPECT_EQ(restored.GetCurrent().mScale, Vec3(12, 12, 12));
    EXPECT_EQ(restored.GetCurrent().mRotation, Quat()) << "rotation is not saved";

    // A zero rotation axis is the identity whatever the angle.
    NEntity* turned = SpawnNamed("Turned", R"(<T><Spatial><Rotation><Vector Angle="2"/></Rotation></Spatial></T>)");
    EXPECT_EQ(Spatial(turned)->GetCurrent().mRotation, Quat());
}

TEST_F(NSpatialComponentTest, MotionThatIsNoLongerANumberStopsInsteadOfReachingTheQueries)
{
    NEntity* entity = SpawnNamed("Runaway", Ball(""));
    NSpatialComponent* spatial = Spatial(entity);
    const Vec3 start = spatial->GetCurrent().mPosition;
    // Each value is tried first as velocity, then as acceleration. The first update clears the
    // velocity, so the second one meets the bad acceleration alone.
    for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
    {
        spatial->GetCurrent().mVelocity = Vec3(bad, 0, 0);
        spatial->UpdateMotion(kStep);
        EXPECT_EQ(spatial->GetCurrent().mPosition, start);
        EXPECT_EQ(spatial->GetCurrent().mVelocity, Vec3());
        spatial->GetCurrent().mAcceleration = Vec3(0, 0, bad);
        spatial->UpdateMotion(kStep);
        EXPECT_EQ(spatial->GetCurrent().mPosition, start);
        EXPECT_EQ(spatial->GetCurrent().mAcceleration, Vec3());
    }
    Vec3 centre;
    Collision(entity)->GetActivePrimitive()->GetWorldPosition(centre);
    EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
}

TEST_F(NSpatialComponentTest, WithoutAnActivePrimitiveTheEntityMovesFreely)
{
    NEntity* free = SpawnNamed("Free", R"(<Free><Spatial><Velocity><Vector X="6"/></Velocity></Spatial>
  <Collision><Primitive Type="Sphere"><Shape Radius="1"/></Primitive></Collision></Free>)");
    NSpatialComponent* spatial = Spatial(free);
    ASSERT_EQ(Collision(free)->GetActivePrimitive(), nullptr);
    spatial->UpdateMotion(0.5f);
    EXPECT_FLOAT_EQ(spatial->GetCurrent().mPosition.x, 3.0f);
    // Carried or pushed it would not move at all.
    spatial->Move(Vec3(3, 0, 0), Vec3(9, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(spatial->GetCurrent().mPosition.x, 3.0f);

    // A body at rest sweeps nothing but still folds the displacements it was given.
    spatial->GetCurrent().mVelocity = Vec3();
    spatial->SnapToCurrent();
    spatial->AddExternalDisplacement(Vec3(0, 0, 2));
    spatial->UpdateMotion(0.5f);
    EXPECT_FLOAT_EQ(spatial->GetCurrent().mPosition.z, 0.0f);
    // An external displacement counts as already contained in the current position, so it is taken
    // off the previous one: 0 - 2 = -2. Interpolation then runs from -2 to 0 and shows the shift
    // smoothly.
    EXPECT_FLOAT_EQ(spatial->GetPrevious().mPosition.z, -2.0f);
}

TEST_F(NSpatialComponentTest, RollingBouncesOffWallsMetFastAndSlidesOtherwise)
{
    MakeWall();
    NEntity* entity = SpawnNamed("Roller", Ball(R"(Response="roll")", R"(RollVelThreshold="2")"));
    NSpatialComponent* spatial = Spatial(entity);
    // The ball meets the wall after 0.9 of its move, so it is measured at 0.9 of its speed.
    const struct
    {
        float speed;
        float dt;
        Vec3 after;
    } cases[] = {
        {4.0f, 0.1f, Vec3(-4, 1, 0)}, // 3.6 into the wall: bounce
        {1.0f, 0.1f, Vec3(0, 1, 0)},  // 0.9: slide
    };
    for (const auto& c : cases)
    {
        // 0.485 is the centre's place at contact: the wall at 1, less the radius 0.5, less the gap
        // of 0.015. For speed 4 the ball starts at 0.125 and aims for 0.525, so it covers 0.36 of
        // 0.4 in 0.1 s, which makes 3.6. The bounce still returns the full 4.
        MoveFrom(spatial, Vec3(0.485f - 0.9f * c.speed * c.dt, 0, 0), Vec3(c.speed, 1, 0), c.dt);
        ExpectNear3(spatial->GetCurrent().mVelocity, c.after, 1e-3f);
    }
    // A step of no time measures no speed: slide.
    spatial->GetCurrent().mPosition = Vec3(0.4f, 0, 0);
    spatial->GetCurrent().mVelocity = Vec3(4, 1, 0);
    spatial->SnapToCurrent();
    // MoveFrom cannot build this case, since a dt of 0 would put the end on the start. Here the
    // end at 0.6 lies past the contact at 0.485, and the stored speed of 4 is above the threshold.
    spatial->Move(Vec3(0.4f, 0, 0), Vec3(0.6f, 0, 0), 0.0f);
    ExpectNear3(spatial->GetCurrent().mVelocity, Vec3(0, 1, 0), 1e-3f);
}

TEST_F(NSpatialComponentTest, RollingOnAFloorAlwaysSlides)
{
    MakeFlatFloor();
    NEntity* entity = SpawnNamed("FloorRoller", Ball(R"(Response="roll")", R"(RollVelThreshold="0")"));
    NSpatialComponent* spatial = Spatial(entity);
    // The speed of 20 into the floor is far above the threshold of 0, yet there is no bounce: only
    // the part into the floor is lost, and the 2 along x stays.
    MoveFrom(spatial, Vec3(0, 0, 0.9f), Vec3(2, 0, -20), 0.1f);
    ExpectNear3(spatial->GetCurrent().mVelocity, Vec3(2, 0, 0), 1e-3f);
}

TEST_F(NSpatialComponentTest, BouncesCountDownAndDampen)
{
    MakeWall();
    for (const int32_t remaining : {2, -1})
    {
        SCOPED_TRACE(remaining);
        // Definitions are cached by file name, so each pass needs its own; adding 1 gives Bouncer3
        // and Bouncer0, with no minus sign in the name.
        NEntity* entity = SpawnNamed("Bouncer" + std::to_string(remaining + 1),
                                     Ball(R"(Response="bounce")", "",
                                          R"(<Bounce Remaining=")" + std::to_string(remaining) + R"(" Dampening="0.5"/>)"));
        NSpatialComponent* spatial = Spatial(entity);
        NPhysicsComponent* physics = Physics(entity);
        const int32_t counts[] = {remaining > 0 ? 1 : -1, remaining > 0 ? 0 : -1, remaining > 0 ? 0 : -1};
        // A counted bounce halves 4 to 2. With 2 bounces given, the third move starts with the
        // count at 0: the ball still bounces, but undampened, so it returns at 4. A count of -1
        // never runs down and dampens all three.
        const float speeds[] = {2.0f, 2.0f, remaining > 0 ? 4.0f : 2.0f};
        for (int i = 0; i < 3; ++i)
        {
            // Each move starts again at speed 4, so the dampening does not build up; only the
            // count is carried over, in the physics component.
            MoveFrom(spatial, Vec3(0, 0, 0), Vec3(4, 0, 0), 0.5f);
            EXPECT_EQ(physics->BouncesRemaining, counts[i]);
            EXPECT_NEAR(spatial->GetCurrent().mVelocity.x, -speeds[i], 1e-4f);
        }
    }
}

TEST_F(NSpatialComponentTest, StopEndsTheVelocityAtTheFirstBlockingContact)
{
    MakeWall();
    NEntity* entity = SpawnNamed("Stopper", Ball(R"(Response="stop")"));
    NSpatialComponent* spatial = Spatial(entity);
    // The 3 along the wall is lost as well, which sets this response apart from a slide.
    MoveFrom(spatial, Vec3(0, 0, 0), Vec3(4, 3, 0), 0.5f);
    EXPECT_EQ(spatial->GetCurrent().mVelocity, Vec3());
    EXPECT_NEAR(spatial->GetCurrent().mPosition.x, 0.485f, 1e-4f);
}

TEST_F(NSpatialComponentTest, ABaseCarriesItsRiderSmoothlyAndTurnsIt)
{
    NEntity* lift = SpawnNamed("Lift", R"(<Lift><Spatial/>
  <Collision Blocker="true"><Primitive Type="Box" Default="true"><Extents><Vector X="2" Y="2" Z="0.5"/></Extents></Primitive></Collision>
  <Basing Role="parent"/></Lift>)");
    NEntity* rider = SpawnNamed("Passenger", R"(<Passenger><Spatial><Position><Vector Z="1.515"/></Position></Spatial>
  <Collision><Primitive Type="Capsule" Default="true"><Shape Radius="0.5" Height="0"/></Primitive></Collision>
  <Basing Role="child"/></Passenger>)");
    NBasingComponent::SetBase(GetComponent<NBasingComponent>(rider), lift->GetHandle());
    ASSERT_EQ(GetComponent<NBasingComponent>(rider)->GetBase(), lift);

    NSpatialComponent* base = Spatial(lift);
    NSpatialComponent* carried = Spatial(rider);
    base->GetCurrent().mVelocity = Vec3(0, 0, 60);
    base->GetCurrent().mRotation = Quat::FromAxisAngle(Vec3(0, 0, 1), 1.5707964f);
    // The base moves first. At 60 units a second a step of 1/60 s lifts it by 1, and the rider,
    // which is given no velocity of its own, gets its rise from 1.515 to 2.515 from the base.
    base->UpdateMotion(kStep);
    carried->UpdateMotion(kStep);
    EXPECT_NEAR(base->GetCurrent().mPosition.z, 1.0f, 1e-5f);
    EXPECT_NEAR(carried->GetCurrent().mPosition.z, 2.515f, 1e-5f);
    EXPECT_NEAR(carried->GetPrevious().mPosition.z, 1.515f, 1e-5f) << "the carry stays inside the interpolation";
    carried->UpdateRenderState(0.5f);
    // Halfway between the previous 1.515 and the current 2.515. Had the carry shifted the previous
    // position too, this would read 2.515.
    EXPECT_NEAR(carried->GetRender().mPosition.z, 2.015f, 1e-5f);
    EXPECT_NEAR(carried->GetCurrent().mRotation.z, 0.70710677f, 1e-5f) << "the base's turn passes on";
}

TEST_F(NSpatialComponentTest, AMoverPushesWhatItTouchesByTheRestOfItsMove)
{
    NEntity* pusher = SpawnNamed("Pusher", Ball("", "", "", R"(<Pusher CanPush="TRUE"/>)"));
    // Contact comes when the centres are 1 plus the gap of 0.015 apart, so the pusher meets this
    // body at x = 1.165 - 1.015 = 0.15, half of its move of 0.3; the other 0.15 is the push.
    NEntity* pushed = SpawnNamed("Pushed", R"(<Pushed><Spatial><Position><Vector X="1.165" Z="30"/></Position></Spatial>
  <Collision><Primitive Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive></Collision>
  <Pusher CanBePushed="true"/></Pushed>)");
    NSpatialComponent* spatial = Spatial(pusher);
    spatial->GetCurrent().mPosition = Vec3(0, 0, 30);
    spatial->GetCurrent().mVelocity = Vec3(3, 0, 0);
    spatial->SnapToCurrent();
    spatial->Move(Vec3(0, 0, 30), Vec3(0.3f, 0, 30), 0.1f);
    const NArray<NPushRecord>& pushes = GetComponent<NPusherComponent>(pusher)->GetPushes();
    ASSERT_EQ(pushes.GetCount(), 1u);
    EXPECT_EQ(pushes[0].mTarget, pushed->GetHandle());
    ExpectNear3(pushes[0].mPush, Vec3(0.15f, 0, 0));

    // In a step the pushes are applied and emptied.
    spatial->GetCurrent().mPosition = Vec3(0, 0, 30);
    spatial->SnapToCurrent();
    NArray<NPushRecord> drained;
    // The direct Move left its push in the list, so it is taken out first, and what is seen below
    // comes from the step alone. The velocity of 3 is still set and drives that step.
    GetComponent<NPusherComponent>(pusher)->TakePushes(drained);
    spatial->UpdateMotion(0.1f);
    EXPECT_EQ(GetComponent<NPusherComponent>(pusher)->GetPushes().GetCount(), 0u);
    EXPECT_NEAR(Spatial(pushed)->GetCurrent().mPosition.x, 1.315f, 1e-4f);
}

TEST_F(NSpatialComponentTest, TheLateUpdateInterpolatesTheRenderState)
{
    NEntity* entity = SpawnNamed("Drawn", R"(<Drawn><Spatial><Scale><Vector X="2" Y="2" Z="2"/></Scale></Spatial></Drawn>)");
    NSpatialComponent* spatial = Spatial(entity);
    spatial->GetCurrent().mVelocity = Vec3(4, 0, 0);
    spatial->GetCurrent().mRotation = Quat::FromAxisAngle(Vec3(0, 0, 1), 1.0f);
    spatial->UpdateMotion(0.5f);
    Step(0.0f); // the fixed-step group leaves the render state alone
    EXPECT_EQ(spatial->GetRender().mPosition, Vec3());
    // The step moved the body from 0 to 2, so a quarter of the way is 0.5 and three quarters are
    // 1.5. Each late update leaves the render state it replaces in GetPrevRender: 0, then 0.5.
    LateUpdate(0.25f);
    EXPECT_FLOAT_EQ(spatial->GetRender().mPosition.x, 0.5f);
    EXPECT_EQ(spatial->GetPrevRender().mPosition, Vec3());
    LateUpdate(0.75f);
    EXPECT_FLOAT_EQ(spatial->GetRender().mPosition.x, 1.5f);
    EXPECT_FLOAT_EQ(spatial->GetPrevRender().mPosition.x, 0.5f);

    const NMatrix world = spatial->GetWorldMatrix();
    EXPECT_FLOAT_EQ(world.m[12], 1.5f); // translation in row 3
    Vec3 scale;
    world.GetScale(scale);
    EXPECT_NEAR(scale.x, 2.0f, 1e-5f);
}

TEST_F(NSpatialComponentTest, TheSnappedMatrixKeepsTheAnchorsFractions)
{
    NSpatialComponent spatial;
    spatial.GetRender().mPosition = Vec3(2.3f, -1.7f, 5.25f);
    // The results agree with rounding after the anchor is added: 2.3 + 0.5 goes to 3 and -1.7 +
    // 0.5 to -1, while anchors of 0 give 2 and -2. z is not snapped.
    const NMatrix snapped = spatial.GetSnappedWorldMatrix(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(snapped.m[12], 3.0f);
    EXPECT_FLOAT_EQ(snapped.m[13], -1.0f);
    EXPECT_FLOAT_EQ(snapped.m[14], 5.25f);
    const NMatrix whole = spatial.GetSnappedWorldMatrix(0.0f, 0.0f);
    EXPECT_FLOAT_EQ(whole.m[12], 2.0f);
    EXPECT_FLOAT_EQ(whole.m[13], -2.0f);
}
} // namespace
