// The physics component's contacts in the fixed step: grounding at spawn,
// walking off ledges and small steps, slopes too steep to stand on, hard
// landings, walls, one-way platforms, and the hooks the spatial move asks.

#include "tests/physics/PhysicsTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Runs an entity's physics component against floors, ledges, slopes, walls and platforms and
// checks the state it is left in. Some tests build a mesh, spawn a walker, set its controls and
// advance the world with Step, so that grounding and landing come out of the whole move. Others
// hand-build an NCollisionHit and call Land, HitWall, AdjustHit or a similar hook directly, which
// isolates one decision from the solver. Results are read from the component's fields, from the
// spatial component's current state, and from notes and callback counters held in static storage,
// which have to be reset before they are counted.
class NPhysicsContactTest : public PhysicsTestFixture
{
protected:
    // A ledge of height h along the y axis: the upper floor for x < 0, a wall
    // facing +x, the lower floor at 0 for x > 0.
    void MakeLedge(float h)
    {
        // Triangles are wound so their normals face the walker: 0,1,2 gives +z for the upper floor
        // and 4,5,2 gives +x for the wall. Vertices 1, 2, 4 and 5 are shared along the edges, so
        // the surface has no gaps at the ledge.
        MakeFloorMesh({Vec3(-20, -5, h), Vec3(0, -5, h), Vec3(0, 5, h), Vec3(-20, 5, h), Vec3(0, -5, 0), Vec3(0, 5, 0),
                       Vec3(20, -5, 0), Vec3(20, 5, 0)},
                      {0, 1, 2, 0, 2, 3, 4, 5, 2, 4, 2, 1, 4, 6, 7, 4, 7, 5});
    }

    // Steps until the condition holds (at most limit steps); the steps taken.
    template <class Condition>
    static int StepUntil(Condition condition, int limit = 600)
    {
        int steps = 0;
        // The condition is tested before each step, so one that already holds costs no step and
        // returns 0. A return equal to limit doesn't tell success on the last step from failure,
        // so callers check the state again or compare with a smaller number.
        while (!condition() && steps < limit)
        {
            Step();
            ++steps;
        }
        return steps;
    }

    void SetUp() override
    {
        PhysicsTestFixture::SetUp();
        // Static members outlive a single test, so without this reset the landings of an earlier
        // test would be counted in the next.
        sLastLandHard = false;
        sLandings = 0;
    }

    // RecordLanding has no this pointer, so what it records must be static too.
    static inline bool sLastLandHard = false;
    static inline int sLandings = 0;
    static void RecordLanding(NEntity*, const NCollisionHit&, bool hard)
    {
        sLastLandHard = hard;
        ++sLandings;
    }
};

TEST_F(NPhysicsContactTest, SpawningStandsTheEntityOnTheGroundBelow)
{
    MakeFlatFloor();
    const struct
    {
        const char* name;
        const char* position;
        const char* primitiveKeys;
        bool found;
        // Resting height of the centre: radius 0.5 plus a gap of 0.015 kept above the floor at 0.
        float z;
        // Grounding leaves the entity with a downward velocity of about -9.8, equal to the default
        // terminal velocity; with the bounce response it is left at zero, so the entity doesn't
        // bounce off the floor it was just put on.
        float vz;
    } cases[] = {
        {"Above", R"(X="-10" Z="3")", "", true, 0.515f, -8.0f * std::sqrt(1.5f)},
        {"Bouncy", R"(X="-5" Z="3")", R"(Response="bounce")", true, 0.515f, 0.0f},
        {"Within", R"(X="5" Z="-3")", "", true, 0.515f, -8.0f * std::sqrt(1.5f)}, // up to 4 above
        {"High", R"(X="10" Z="9")", "", false, 9.0f, 0.0f},                      // beyond 8 below
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The counts below are per case, so notes of the previous spawn must go first.
        sNotes.clear();
        NEntity* entity = SpawnNamed(c.name, Walker("", "", "", c.position, c.primitiveKeys));
        NPhysicsComponent* physics = Physics(entity);
        NSpatialComponent* spatial = Spatial(entity);
        EXPECT_NEAR(spatial->GetCurrent().mPosition.z, c.z, 1e-4f);
        EXPECT_EQ(physics->bGrounded, c.found);
        EXPECT_NEAR(spatial->GetCurrent().mVelocity.z, c.vz, 1e-4f);
        EXPECT_EQ(CountNotes("spawn grounded"), c.found ? 1 : 0);
        EXPECT_EQ(CountNotes("landed"), 0) << "standing at spawn is no landing";
        // Set even for "High", which found no floor: the flag records that the initial grounding
        // was tried, not that it succeeded.
        EXPECT_TRUE(physics->bSkipInitialGrounding);
        // No interpolation from anywhere else.
        EXPECT_EQ(spatial->GetPrevious().mPosition, spatial->GetCurrent().mPosition);
        EXPECT_EQ(spatial->GetRender().mPosition, spatial->GetCurrent().mPosition);
    }

    // Only 3 above the floor, within the reach that grounded "Above", so staying at 3 shows that
    // suppressed physics skips the search altogether.
    NEntity* suppressed = SpawnNamed("Suppressed", R"(<S><Spatial><Position><Vector Z="3"/></Position></Spatial>
  <Collision><Primitive Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive></Collision>
  <Physics SuppressPhysics="true"/></S>)");
    EXPECT_FLOAT_EQ(Spatial(suppressed)->GetCurrent().mPosition.z, 3.0f);
    EXPECT_FALSE(Physics(suppressed)->bSkipInitialGrounding);
}

TEST_F(NPhysicsContactTest, WalkingOffALedgeUngroundsWithGraceAndTheLandingIsHard)
{
    MakeLedge(1.0f);
    // Spawning at 1.8 lets the initial grounding settle the walker on the upper floor, so the test
    // begins with an entity that has stood.
    NEntity* entity = SpawnNamed("Walker", Walker(R"(EffectsThreshold="0.125")", "", "", R"(X="-1" Z="1.8")"));
    NPhysicsComponent* physics = Physics(entity);
    physics->mLandCallbacks.Add(&RecordLanding);
    ASSERT_TRUE(physics->bGrounded);
    ASSERT_EQ(physics->MaxJumps, 2);
    ASSERT_FLOAT_EQ(physics->EFFECTS_THRESHOLD, -1.0f);

    SetControl("MoveRight", 1.0f);
    const int walked = StepUntil([&] { return !physics->bGrounded; });
    // StepUntil gives up at 600, so a value under 100 also proves that the walker really left the
    // ground.
    ASSERT_LT(walked, 100);
    EXPECT_EQ(CountNotes("unground"), 1);
    // Leaving the ground without jumping costs one jump of the two.
    EXPECT_EQ(physics->JumpsRemaining, 1);
    // The grace time of 0.1 s is started and already reduced by one step within the step that
    // ungrounds.
    EXPECT_NEAR(physics->GetGraceJumpTimer(), 0.1f - kStep, 1e-6f);

    // It may roll over the edge first; the fall ends on the lower floor.
    StepUntil([&] { return physics->bGrounded && Spatial(entity)->GetCurrent().mPosition.z < 1.0f; });
    EXPECT_TRUE(sLastLandHard) << "a fall after walking off lands hard";
    // Rolling over the edge may add landings, so the note count is compared with the callback
    // count instead of a fixed number.
    EXPECT_EQ(CountNotes("landed"), sLandings);
    EXPECT_EQ(physics->JumpsRemaining, 2);
    EXPECT_NEAR(Spatial(entity)->GetCurrent().mPosition.z, 0.515f, 1e-3f);
}

TEST_F(NPhysicsContactTest, AJumpWithinTheGraceTimeIsTheFirstOfTheSeries)
{
    MakeLedge(1.0f);
    NEntity* entity = SpawnNamed("Graceful", Walker("", "", "", R"(X="-1" Z="1.8")"));
    NPhysicsComponent* physics = Physics(entity);
    physics->mJumpCallbacks.Add([](NEntity*, int32_t index) { sNotes.push_back("jump " + std::to_string(index)); });
    SetControl("MoveRight", 1.0f);
    // Stops at the first ungrounded step, while almost the whole grace time is left.
    StepUntil([&] { return !physics->bGrounded; });
    SetJump(true, true);
    Step();
    EXPECT_EQ(CountNotes("jump 0"), 1);
    // Traced: 2 while standing, 1 after the ledge, back to 2 by the grace, then 1 after the jump.
    EXPECT_EQ(physics->JumpsRemaining, 1) << "the jump spent walking off was given back, then spent";
    // Height 2 belongs to jump index 0; index 1 would prepare a lower jump.
    EXPECT_FLOAT_EQ(physics->THIS_JUMP_HEIGHT, 2.0f);
}

TEST_F(NPhysicsContactTest, AnEntityThatNeverStoodLandsSoftly)
{
    MakeFlatFloor();
    // Uses the same EffectsThreshold as the ledge walk, so what differs is that this entity never
    // had ground under it before the fall.
    NEntity* entity = SpawnNamed("Dropped", Walker(R"(EffectsThreshold="0.125")"));
    Physics(entity)->mLandCallbacks.Add(&RecordLanding);
    StepUntil([&] { return Physics(entity)->bGrounded; });
    EXPECT_EQ(sLandings, 1);
    EXPECT_FALSE(sLastLandHard);
}

TEST_F(NPhysicsContactTest, StickyWalkingFollowsASmallStepDown)
{
    MakeLedge(0.3f);
    // Settles at 0.815 on the upper floor, so the step down to 0.515 is 0.3.
    NEntity* entity = SpawnNamed("Sticky", Walker("", "", "", R"(X="-1" Z="1.1")"));
    NPhysicsComponent* physics = Physics(entity);
    physics->bStickyWalking = true;
    physics->StickyWalkingScalar = 0.5f;
    ASSERT_TRUE(physics->bGrounded);
    SetControl("MoveRight", 1.0f);
    for (int step = 0; step < 45; ++step)
    {
        Step();
        // Checked after every step, because a single airborne step at the edge would be hidden by
        // a check at the end alone.
        ASSERT_TRUE(physics->bGrounded) << "step " << step;
    }
    const Vec3& p = Spatial(entity)->GetCurrent().mPosition;
    EXPECT_GT(p.x, 1.0f);
    EXPECT_NEAR(p.z, 0.515f, 1e-3f);
    EXPECT_EQ(CountNotes("unground"), 0);
}

TEST_F(NPhysicsContactTest, GroundTooSteepToStandOnSlides)
{
    // A plane whose normal has the up component 0.49.
    const float up = 0.49f;
    // The normal (across, 0, up) has to be of unit length: sqrt(1 - 0.49 * 0.49) is about 0.872.
    // An up component of 0.49 lies just under the 0.5 from which ground counts as walkable.
    const float across = std::sqrt(1.0f - up * up);
    // The plane drops across / up, about 1.78, for each unit of x, so its corners at x = -10 and x
    // = 10 lie near 17.8 and -17.8.
    const float dz = across / up * 10.0f;
    MakeFloorMesh({Vec3(-10, -10, dz), Vec3(10, -10, -dz), Vec3(10, 10, -dz), Vec3(-10, 10, dz)}, {0, 1, 2, 0, 2, 3});
    NEntity* entity = SpawnNamed("Slider", Walker("", "", "", R"(X="1" Y="-3" Z="3")"));
    NPhysicsComponent* physics = Physics(entity);
    static int slides = 0;
    // The static keeps its value when the test is repeated in one process, so it is cleared on
    // each run.
    slides = 0;
    physics->mSlideCallbacks.Add([](NEntity*, const NCollisionHit& hit, bool) {
        ++slides;
        EXPECT_NEAR(hit.mSurfaceNormal.z, 0.49f, 1e-4f);
    });
    for (int step = 0; step < 90; ++step)
    {
        Step();
        // Touching the slope must not ground the entity even for one step, since that would give a
        // landing and refill its jumps.
        ASSERT_FALSE(physics->bGrounded) << "step " << step;
    }
    EXPECT_GT(slides, 0);
    EXPECT_TRUE(physics->bSliding);
    EXPECT_EQ(CountNotes("landed"), 0);
}

TEST_F(NPhysicsContactTest, AOneWayPlatformLetsMoversUpThroughAndDownThroughOnlyWhenDropping)
{
    NEntity* platform = SpawnNamed("Platform", R"(<Platform><Spatial/>
  <Collision ShallowLedge="true">
    <Primitive Type="Box" Default="true"><Extents><Vector X="5" Y="5" Z="0.25"/></Extents></Primitive>
  </Collision></Platform>)");
    ASSERT_NE(Collision(platform)->GetActivePrimitive(), nullptr);
    NEntity* mover = SpawnNamed("Climber", R"(<Climber>
  <Spatial><Position><Vector Z="-6"/></Position><Velocity><Vector Z="20"/></Velocity></Spatial>
  <Collision><Primitive Type="Capsule" Default="true"><Shape Radius="0.5" Height="1"/></Primitive></Collision>
  <Physics><Constants Default="true" JumpTime="0.5"><Jump Height="2"/></Constants>
    <Event Name="OnLand"><Action Text="note landed"/></Event></Physics>
  <PlayerController/></Climber>)");
    NPhysicsComponent* physics = Physics(mover);
    NSpatialComponent* spatial = Spatial(mover);
    // Half the box's thickness, half the capsule's height, its radius and the contact gap: the
    // centre rests at 1.265.
    const float top = 0.25f + 0.5f + 0.5f + 0.015f;

    // From below: through.
    StepUntil([&] { return spatial->GetCurrent().mPosition.z > top + 1.0f; }, 120);
    // StepUntil may have ended at its limit, so the climb is confirmed before the landing is
    // tested.
    ASSERT_GT(spatial->GetCurrent().mPosition.z, top + 1.0f);
    EXPECT_EQ(CountNotes("landed"), 0);
    // From above: it holds.
    StepUntil([&] { return physics->bGrounded; }, 300);
    ASSERT_TRUE(physics->bGrounded);
    EXPECT_NEAR(spatial->GetCurrent().mPosition.z, top, 1e-3f);
    // Staying put for 30 more steps shows that the ledge carries a resting mover and doesn't
    // merely catch it once.
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_NEAR(spatial->GetCurrent().mPosition.z, top, 1e-3f);
    // Dropping through.
    physics->DownJumpTime = 1.0f;
    EXPECT_TRUE(physics->IsDroppingThroughLedges());
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_LT(spatial->GetCurrent().mPosition.z, 0.0f);
    EXPECT_FALSE(physics->bGrounded);
}

TEST_F(NPhysicsContactTest, AGroundMaterialsFrictionReplacesTheConstant)
{
    NEntity* entity = SpawnNamed("Felt", Walker());
    NPhysicsComponent* physics = Physics(entity);
    // The entity's own constants give no ground friction, so the 3.5 checked below can only come
    // from the hit.
    ASSERT_FALSE(physics->MyConstants.bHasGroundFriction);
    NCollisionHit hit;
    hit.mNormal = hit.mSurfaceNormal = Vec3(0, 0, 1);
    hit.mFeature.mSurface = NHashedString::FromText("Felt");
    hit.mFeature.mSurfaceFlag = 1;
    hit.mFeature.mSurfaceValue = 3.5f;
    // Called directly with no floor in the world: the hit alone has to carry everything Land needs
    // to ground the entity.
    physics->Land(hit);
    EXPECT_TRUE(physics->bEffHasGroundFriction);
    EXPECT_FLOAT_EQ(physics->EffGroundFriction, 3.5f);
    EXPECT_EQ(physics->GroundMaterial_Surface, NHashedString::FromText("Felt"));
    EXPECT_TRUE(physics->bGrounded);
}

TEST_F(NPhysicsContactTest, AWallOnTheGroundReflectsFastInertiaAndTrimsSlowInertia)
{
    NEntity* entity = SpawnNamed("Waller", Walker(R"(KillInertiaOnHitWall="false" ReflectInertiaOnHitWall="true"
        RollVelThreshold="1" RollDampening="0.5")", R"(<Inertia NumTaps="2" MinFriction="1" MaxFriction="2"/>)"));
    NPhysicsComponent* physics = Physics(entity);
    NCollisionHit wall;
    wall.mNormal = wall.mSurfaceNormal = Vec3(-1, 0, 0);
    const struct
    {
        float speed;
        // With a threshold of 1, speed 2 reflects the tap (1, 1, 0) off the wall to (-1, 1, 0) and
        // dampens it by 0.5 to (-0.5, 0.5, 0). Speed 0.5 only loses the part going into the wall,
        // leaving (0, 1, 0).
        Vec3 tap;
    } cases[] = {{2.0f, Vec3(-0.5f, 0.5f, 0)}, {0.5f, Vec3(0, 1, 0)}};
    for (const auto& c : cases)
    {
        physics->bGrounded = true;
        // HitWall rewrites the taps, so each case starts from a fresh bank.
        for (NInertiaTap& tap : physics->GetInertiaTaps())
            tap.velocity = Vec3(1, 1, 0);
        Spatial(entity)->GetCurrent().mVelocity = Vec3(c.speed, 0, 0);
        physics->HitWall(wall);
        ExpectNear3(physics->GetInertiaTaps()[1].velocity, c.tap);
    }
}

TEST_F(NPhysicsContactTest, AWallInTheAirGivesAWallJump)
{
    NEntity* entity = SpawnNamed("WallJumper", Walker());
    NPhysicsComponent* physics = Physics(entity);
    NSpatialComponent* spatial = Spatial(entity);
    static int hugs = 0;
    hugs = 0;
    physics->mWallHugCallbacks.Add([](NEntity*, const NCollisionHit&) { ++hugs; });
    physics->bCanWallJump = true;
    physics->JumpsRemaining = 0;
    NCollisionHit wall;
    wall.mNormal = Vec3(-1, 0, 0);
    // Differs from mNormal on purpose: the jump direction is the surface normal with its z
    // dropped, scaled back to unit length, and not the contact normal (-1, 0, 0).
    wall.mSurfaceNormal = Vec3(-0.6f, -0.6f, 0.529f);
    physics->BeforeMove();
    physics->HitWall(wall);
    EXPECT_TRUE(physics->bWallHugging);
    ExpectNear3(physics->WallJumpNormal, Vec3(-0.70710677f, -0.70710677f, 0));
    EXPECT_FLOAT_EQ(physics->GetWallJumpGraceTimer(), 0.15f);
    // None were left, so the wall itself grants the one jump.
    EXPECT_EQ(physics->JumpsRemaining, 1);
    EXPECT_EQ(hugs, 1);
    // A second move that touches the same wall continues the hug, so the callback stays silent.
    physics->BeforeMove();
    physics->HitWall(wall);
    EXPECT_EQ(hugs, 1) << "only when hugging starts";

    spatial->GetCurrent().mVelocity = Vec3(5, 0, -3);
    physics->ApplyMoveInput(Vec3(), true);
    const Vec3& v = spatial->GetCurrent().mVelocity;
    EXPECT_FLOAT_EQ(v.z, 8.0f) << "the launch speed of the first jump";
    // The old sideways speed of 5 is replaced, not added to: the launch goes at 4 along the wall
    // jump normal.
    ExpectNear3(Vec3(v.x, v.y, 0), physics->WallJumpNormal * 4.0f);
    EXPECT_FLOAT_EQ(physics->WallJumpForceTime, 0.4f);
    EXPECT_LE(physics->GetWallJumpGraceTimer(), 0.0f);

    // The steering fades: half way through it blends half way.
    spatial->GetCurrent().mVelocity = Vec3(0, 0, 1);
    // With 0.2 of the 0.4 s left the blend is one half: from zero sideways speed towards 4 *
    // -0.7071 = -2.828 gives -1.414 on x and y. The vertical speed of 1 isn't touched.
    physics->ApplyWallJumpForce(0.2f);
    ExpectNear3(spatial->GetCurrent().mVelocity, Vec3(-1.4142135f, -1.4142135f, 1));
}

TEST_F(NPhysicsContactTest, ADeadEntityStepsWithoutMoving)
{
    // Installed before the spawn, so the entity counts as dead from its first step.
    mContactHooks.isDead = [](NEntity*) { return true; };
    NEntity* entity = SpawnNamed("Dead", Walker());
    Spatial(entity)->GetCurrent().mVelocity = Vec3(3, 0, 0);
    const Vec3 before = Spatial(entity)->GetCurrent().mPosition;
    Step();
    // Compared exactly, since neither the velocity of 3 nor gravity may shift the entity at all.
    EXPECT_EQ(Spatial(entity)->GetCurrent().mPosition, before);
}

TEST_F(NPhysicsContactTest, WalkingMeetsSteepSlopesAsWalls)
{
    NPhysicsComponent physics;
    physics.bOldGrounded = true;
    NCollisionHit hit;
    hit.mNormal = hit.mSurfaceNormal = Vec3(0.8f, 0, 0.6f);
    physics.AdjustHit(hit);
    EXPECT_EQ(hit.mNormal, Vec3(0.8f, 0, 0.6f)) << "walkable";
    // An up component of about 0.436 is too steep, so the normal used for the move is flattened to
    // (1, 0, 0), which keeps a walker from being pushed up the slope. The surface normal stays, so
    // the real slope can still be read.
    hit.mNormal = hit.mSurfaceNormal = Vec3(0.9f, 0, 0.43589f);
    physics.AdjustHit(hit);
    ExpectNear3(hit.mNormal, Vec3(1, 0, 0));
    EXPECT_EQ(hit.mSurfaceNormal, Vec3(0.9f, 0, 0.43589f));
    physics.bSliding = true;
    // The previous call flattened this normal, so it has to be restored before the sliding case.
    hit.mNormal = Vec3(0.9f, 0, 0.43589f);
    physics.AdjustHit(hit);
    EXPECT_EQ(hit.mNormal, Vec3(0.9f, 0, 0.43589f)) << "not while sliding";
}

TEST_F(NPhysicsContactTest, SlideBlendsKeepWalkersDownAndLetSlidersSlide)
{
    const struct
    {
        bool sliding, oldGrounded;
        Vec3 normal;
        int32_t flag;
        // Each call starts with 0.7, so 0.7 here means the blend was left alone, 0 that vertical
        // sliding was removed and 1 that it was allowed in full.
        float vertical;
    } cases[] = {
        {false, true, Vec3(0, 0, 1), 0, 0.0f},      {false, false, Vec3(0, 0, 1), 0, 0.7f},
        {false, false, Vec3(0, 0, -1), 1, 0.0f},    {true, false, Vec3(0, 0, 1), 1, 1.0f},
        {true, false, Vec3(0, 0, -1), 1, 1.0f},     {true, true, Vec3(0, 0, 1), 0, 0.7f},
    };
    for (const auto& c : cases)
    {
        NPhysicsComponent physics;
        physics.bSliding = c.sliding;
        physics.bOldGrounded = c.oldGrounded;
        NCollisionHit hit;
        hit.mNormal = c.normal;
        float horizontal = 0.3f;
        float vertical = 0.7f;
        physics.GetSlideBlend(horizontal, vertical, hit, c.flag);
        EXPECT_FLOAT_EQ(vertical, c.vertical);
        EXPECT_FLOAT_EQ(horizontal, 0.3f);
    }
}

TEST_F(NPhysicsContactTest, APlatformRisingAwayFasterRefusesARider)
{
    NEntity* lift = SpawnNamed("Lift", Walker());
    NEntity* rider = SpawnNamed("Rider", Walker());
    NPhysicsComponent* physics = Physics(lift);
    const struct
    {
        float liftUp, riderUp;
        // Refused only when both rise and the lift is faster, as with 3 against 1. A falling rider
        // may land on a rising lift, and a descending lift accepts a rider falling faster.
        bool allowed;
    } cases[] = {{3, 1, false}, {1, 3, true}, {3, -1, true}, {-1, -3, true}};
    for (const auto& c : cases)
    {
        Spatial(lift)->GetCurrent().mVelocity = Vec3(0, 0, c.liftUp);
        Spatial(rider)->GetCurrent().mVelocity = Vec3(0, 0, c.riderUp);
        EXPECT_EQ(physics->AllowsBasingContact(lift, rider), c.allowed);
    }
    EXPECT_TRUE(physics->AllowsBasingContact(rider, lift)) << "asked about another entity";
}
} // namespace
