// The physics component's control in the fixed step: the inertia bank, the
// response chosen for the move, bounce responses, jumps with their timers,
// the jump hold, gravity and the terminal velocity.

#include "entity/NDataComponent.h"
#include "physics/NPlayerControllerComponent.h"
#include "tests/physics/PhysicsTestFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Checks how input, timers and constants become velocity, acceleration and a collision response.
// Many of the tests set the component's fields by hand and call a single stage, such as
// UpdateInertiaTaps, ApplyMovementControl or PrepareJump, so the expected numbers can be worked
// out without a moving world. The ground jump and player controller tests run whole steps on a
// flat floor instead, because there the order of input, move and landing matters. The class adds
// nothing to the fixture and only gives these tests a suite name of their own.
class NPhysicsControlTest : public PhysicsTestFixture
{
};

TEST_F(NPhysicsControlTest, InertiaTapsFollowTheInputAndBlendBetweenFrictions)
{
    NEntity* entity = SpawnNamed("Taps", Walker("", R"(<Inertia NumTaps="3" MinFriction="1" MaxFriction="4"/>)"));
    NPhysicsComponent* physics = Physics(entity);
    const Vec3 move(1, 0, 0);
    physics->UpdateInertiaTaps(move, 0.1f);
    // A reference to the live bank, so the checks after the release below see the updated taps.
    const NArray<NInertiaTap>& taps = physics->GetInertiaTaps();
    ASSERT_EQ(taps.GetCount(), 4u);
    // Three taps are asked for and four exist: the zero tap comes first, then frictions 1, 2 and
    // 4, each double the last. Each approaches the input by 1 - exp(-friction * 0.1), which for
    // friction 2 is 0.1813.
    const float expected[] = {0.0f, 0.0952f, 0.1813f, 0.3297f};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_NEAR(taps[i].velocity.x, expected[i], 1e-4f) << "tap " << i;

    const struct
    {
        float friction;
        float x;
    } lookups[] = {{3.0f, 0.2555f}, {8.0f, 0.3297f}, {0.5f, 0.0476f}, {0.0f, 0.0f}, {-1.0f, 0.0f}};
    for (const auto& l : lookups)
        EXPECT_NEAR(physics->GetInertiaVelocity(l.friction, move).x, l.x, 1e-4f) << "friction " << l.friction;
    // The vertical part of the request passes through whatever the friction.
    EXPECT_FLOAT_EQ(physics->GetInertiaVelocity(3.0f, Vec3(1, 0, 2)).z, 2.0f);

    // Released: taps slower than the zeroing threshold (0.05) stop dead,
    // faster ones coast.
    physics->GetInertiaTaps()[1].velocity = Vec3(0.04f, 0, 0);
    physics->UpdateInertiaTaps(Vec3(), 0.1f);
    EXPECT_EQ(taps[1].velocity, Vec3());
    EXPECT_GT(taps[3].velocity.x, 0.0f);
    EXPECT_LT(taps[3].velocity.x, 0.3297f);
}

TEST_F(NPhysicsControlTest, WithoutAirControlTheZeroTapFollowsOnlyOnTheGround)
{
    // Zero air friction is what makes HasAirControl report false.
    NEntity* entity = SpawnNamed("NoAir", Walker(R"(AirFriction="0")"));
    NPhysicsComponent* physics = Physics(entity);
    EXPECT_FALSE(physics->HasAirControl());
    physics->bGrounded = true;
    physics->UpdateInertiaTaps(Vec3(1, 0, 0), 0.1f);
    // The zero tap takes the request whole, without the gradual approach of the other taps.
    EXPECT_EQ(physics->GetInertiaTaps()[0].velocity, Vec3(1, 0, 0));
    physics->bGrounded = false;
    physics->UpdateInertiaTaps(Vec3(0, 1, 0), 0.1f);
    EXPECT_EQ(physics->GetInertiaTaps()[0].velocity, Vec3(1, 0, 0)) << "frozen in the air";
    // One query answering true lets the tap follow again, although the entity is still off the
    // ground.
    physics->mAirSteerQueries.Add([](NEntity*) { return true; });
    physics->UpdateInertiaTaps(Vec3(0, 1, 0), 0.1f);
    EXPECT_EQ(physics->GetInertiaTaps()[0].velocity, Vec3(0, 1, 0));
}

TEST_F(NPhysicsControlTest, ControlBonusesScaleTheFrictionLookedUp)
{
    // A bonus of 1 doubles the friction of 1 and a bonus of -1 halves it, while 0 leaves it as it
    // is.
    for (const auto& [bonus, friction] : {std::pair{"1", 2.0f}, std::pair{"-1", 0.5f}, std::pair{"0", 1.0f}})
    {
        SCOPED_TRACE(bonus);
        NEntity* entity = SpawnNamed(std::string("Bonus") + bonus,
                                      Walker(R"(GroundFriction="1")", R"(<Inertia NumTaps="3" MinFriction="1" MaxFriction="4"/>)",
                                             std::string(R"(<Data><Datum Name="GroundControlBonus" Type="Float" Value=")") +
                                                 bonus + R"("/></Data>)"));
        NPhysicsComponent* physics = Physics(entity);
        physics->bGrounded = true;
        // Nothing has landed here, so the effective ground friction that a landing would provide
        // is filled in by hand.
        physics->bEffHasGroundFriction = true;
        physics->EffGroundFriction = 1.0f;
        const Vec3 move(1, 0, 0);
        physics->ApplyMovementControl(move, false, false, 0.1f);
        // Read after ApplyMovementControl, which has filled the taps from the request; the same
        // bank then serves both the result and the expectation.
        const Vec3 expected = physics->GetInertiaVelocity(friction, move) * physics->MOVEMENT_SPEED;
        EXPECT_NEAR(Spatial(entity)->GetCurrent().mVelocity.x, expected.x, 1e-5f);
        // Guards against an empty bank, where both sides would be zero and the comparison would
        // prove nothing.
        EXPECT_GT(expected.x, 0.0f);
    }
}

TEST_F(NPhysicsControlTest, MovementControlChoosesTheResponseOfTheComingMove)
{
    NEntity* entity = SpawnNamed("Responses", Walker());
    NPhysicsComponent* physics = Physics(entity);
    NCollisionInterface* ball = Collision(entity)->GetActivePrimitive();
    ASSERT_NE(ball, nullptr);
    const struct
    {
        const char* what;
        bool grounded, sliding, pressed, held;
        Vec3 ground;
        Vec3 move;
        // Standing still stops, so a walker doesn't creep, while walking slides along surfaces. A
        // pressed or held jump and sliding redirect the motion, and a pressed jump wins over being
        // grounded.
        int32_t response;
    } cases[] = {
        {"standing still on flat ground", true, false, false, false, Vec3(0, 0, 1), Vec3(), kResponseStop},
        {"walking", true, false, false, false, Vec3(0, 0, 1), Vec3(1, 0, 0), kResponseSlide},
        {"jump pressed", true, false, true, false, Vec3(0, 0, 1), Vec3(), kResponseRedirect},
        {"jump held in the air", false, false, false, true, Vec3(0, 0, 1), Vec3(), kResponseRedirect},
        {"sliding", false, true, false, false, Vec3(0, 0, 1), Vec3(), kResponseRedirect},
        {"standing on steep ground", true, false, false, false, Vec3(0, 0.9165f, 0.4f), Vec3(), kResponseSlide},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        physics->bGrounded = c.grounded;
        physics->bSliding = c.sliding;
        physics->GroundNormal = c.ground;
        // The downward speed is restored for each case, since flat ground sets it to zero.
        Spatial(entity)->GetCurrent().mVelocity = Vec3(0, 0, -3);
        physics->ApplyMovementControl(c.move, c.pressed, c.held, kStep);
        EXPECT_EQ(ball->GetResponse(), c.response);
        // Only the press lifts sticky walking for the tick, so the walker isn't held to the ground
        // it is jumping from; merely holding the button doesn't.
        EXPECT_EQ(physics->bIgnoreStickyWalkingThisTick, c.pressed);
        const bool flat = c.grounded && !c.pressed && c.ground.z >= 0.5f;
        // Off flat ground the vertical motion survives the step.
        EXPECT_FLOAT_EQ(Spatial(entity)->GetCurrent().mVelocity.z, flat ? 0.0f : -3.0f);
    }
}

TEST_F(NPhysicsControlTest, BounceResponseFollowsTheCountAndTheThreshold)
{
    NEntity* entity = SpawnNamed("Bouncer", Walker());
    NPhysicsComponent* physics = Physics(entity);
    NCollisionInterface* ball = Collision(entity)->GetActivePrimitive();
    const struct
    {
        int32_t remaining;
        float threshold;
        float speed;
        // A count of -1 never runs out. The speed has to exceed the threshold, so 2.0 stops and
        // 2.01 bounces, but a threshold of 0 lets even a resting entity bounce. With no bounces
        // left, speed 5 still stops.
        int32_t response;
    } cases[] = {
        {-1, 2.0f, 2.0f, kResponseStop},    {-1, 2.0f, 2.01f, kResponseBounce}, {-1, 0.0f, 0.0f, kResponseBounce},
        {2, 0.0f, 0.0f, kResponseBounce},   {0, 0.0f, 5.0f, kResponseStop},
    };
    for (const auto& c : cases)
    {
        physics->BouncesRemaining = c.remaining;
        physics->BounceThreshold = c.threshold;
        Spatial(entity)->GetCurrent().mVelocity = Vec3(c.speed, 0, 0);
        physics->UpdateBounceResponse();
        EXPECT_EQ(ball->GetResponse(), c.response) << c.remaining << " " << c.speed;
    }
    // With no bounces left the update would otherwise choose stop, so these two responses are
    // shown to be left alone.
    for (int32_t kept : {kResponseRoll, kResponsePenetrate})
    {
        ball->SetDefaultResponse(kept);
        physics->BouncesRemaining = 0;
        physics->UpdateBounceResponse();
        EXPECT_EQ(ball->GetResponse(), kept);
    }
}

TEST_F(NPhysicsControlTest, LaunchSpeedRisesWithRunningSpeed)
{
    NEntity* entity = SpawnNamed("Launch", Walker(R"(MovingJumpDelta="0.5")"));
    NPhysicsComponent* physics = Physics(entity);
    // LATERAL_SPEED is set directly because PrepareJump reads it as the running speed at take-off.
    physics->LATERAL_SPEED = 0.0f;
    physics->PrepareJump(0);
    EXPECT_FLOAT_EQ(physics->THIS_JUMP_UP, 8.0f);
    physics->LATERAL_SPEED = physics->MOVEMENT_SPEED;
    physics->PrepareJump(0);
    // At full running speed the delta of 0.5 raises the jump height from 2 to 2.5. The launch
    // speed grows with the square root of the height: 8 * sqrt(2.5 / 2) is about 8.944.
    EXPECT_NEAR(physics->THIS_JUMP_UP, 8.944f, 1e-3f);
    physics->LATERAL_SPEED = 0.0f;
    physics->PrepareJump(1);
    // The second jump of the series has its own height, half that of the first.
    EXPECT_FLOAT_EQ(physics->THIS_JUMP_HEIGHT, 1.0f);
}

TEST_F(NPhysicsControlTest, AJumpFromTheGroundLaunchesAndItsMoveSpendsTheJump)
{
    MakeFlatFloor();
    NEntity* entity = SpawnNamed("Jumper", Walker("", "", "", R"(Z="0.8")"));
    NPhysicsComponent* physics = Physics(entity);
    ASSERT_TRUE(physics->bGrounded) << "grounded at spawn";
    // One step without input shows that the spawn grounding lasts and that the whole series of
    // jumps is available before the first is spent.
    Step();
    ASSERT_TRUE(physics->bGrounded);
    ASSERT_EQ(physics->JumpsRemaining, 2);

    physics->mJumpCallbacks.Add([](NEntity*, int32_t index) { sNotes.push_back("jump " + std::to_string(index)); });
    SetJump(true, true);
    Step();
    EXPECT_EQ(CountNotes("jump 0"), 1);
    EXPECT_FALSE(physics->bGrounded);
    EXPECT_EQ(CountNotes("unground"), 1);
    EXPECT_EQ(physics->JumpsRemaining, 1);
    EXPECT_GT(Spatial(entity)->GetCurrent().mVelocity.z, 7.0f);
    // The cooldown starts at 0.1 s and has already lost one step by the time the jump's step ends.
    EXPECT_FLOAT_EQ(physics->GetJumpCooldownTimer(), 0.1f - kStep);

    // Within the cooldown a new request is buffered, not granted.
    Step();
    EXPECT_EQ(CountNotes("jump 1"), 0);
    EXPECT_GT(physics->GetJumpBufferTimer(), 0.0f);

    // After it, the second jump of the series goes off in the air.
    SetJump(false, false);
    for (int i = 0; i < 10; ++i)
        Step();
    SetJump(true, true);
    Step();
    EXPECT_EQ(CountNotes("jump 1"), 1);
    EXPECT_EQ(physics->JumpsRemaining, 0);

    // No jump left: remembered for 0.1 s; a landing within it jumps at the next input step.
    SetJump(false, false);
    int steps = 0;
    // The grounded test comes first, so the count rises only for airborne steps; 600 of them end
    // the loop if the entity never lands.
    while (!physics->bGrounded && steps++ < 600)
    {
        // Presses only while falling below 1.5, and again only once the buffer has run out, so
        // that a request is still remembered when the ground, at a centre height of about 0.515,
        // is reached.
        const bool nearGround = Spatial(entity)->GetCurrent().mPosition.z < 1.5f &&
                                Spatial(entity)->GetCurrent().mVelocity.z < 0.0f;
        SetJump(nearGround && physics->GetJumpBufferTimer() <= 0.0f, nearGround);
        Step();
    }
    ASSERT_TRUE(physics->bGrounded);
    // The landing turns the remembered request into a jump for the next tick instead of jumping
    // within the same step.
    EXPECT_TRUE(physics->bDoGraceJumpNextTick);
    SetJump(false, false);
    Step();
    // Index 0 again, since landing restarted the series; the other of the two notes comes from the
    // first jump.
    EXPECT_EQ(CountNotes("jump 0"), 2) << "the buffered jump went off without a new request";
}

TEST_F(NPhysicsControlTest, ReleasingTheJumpEarlyBlendsTowardsShortJumpGravity)
{
    NEntity* entity = SpawnNamed("Hold", Walker(R"(ShortJumpScalar="0.5")"));
    NPhysicsComponent* physics = Physics(entity);
    NSpatialComponent* spatial = Spatial(entity);
    physics->PrepareJump(0);
    // The short jump's height is the full height 2 times the scalar 0.5.
    ASSERT_FLOAT_EQ(physics->THIS_JUMP_HEIGHT_SHORT, 1.0f);
    // The height gained since take-off on the world's up axis (z) sets the
    // blend; moving sideways meanwhile changes nothing.
    const struct
    {
        float gained;
        float sideways;
        // The blend runs from the short height 1 to the full height 2 and is clamped: a gain of
        // 1.5 gives (1.5 - 1) / (2 - 1) = 0.5, a gain of 3 gives 1, and 0.5 or a drop of 2 gives
        // 0.
        float alpha;
    } cases[] = {{0.5f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.5f}, {3.0f, 0.0f, 1.0f},
                 {0.5f, -9.0f, 0.0f}, {1.5f, 4.0f, 0.5f}, {-2.0f, -9.0f, 0.0f}};
    for (const auto& c : cases)
    {
        spatial->GetCurrent().mPosition = Vec3(2.0f, 3.0f, 7.0f);
        // The start height is taken from the current position, so the entity has to be put back at
        // 7 before each jump is prepared.
        physics->PrepareJump(0);
        EXPECT_FLOAT_EQ(physics->THIS_JUMP_START_HEIGHT, 7.0f);
        spatial->GetCurrent().mPosition = Vec3(2.0f, 3.0f + c.sideways, 7.0f + c.gained);
        physics->UpdateJumpHold(false);
        EXPECT_FLOAT_EQ(physics->GravityAlpha, c.alpha) << c.gained << " up, " << c.sideways << " sideways";
        EXPECT_TRUE(physics->bReleasedJump);
    }
    // Holding past the canonical jump time ends the hold without changing the blend.
    physics->PrepareJump(0);
    // The clock is moved on directly, so the hold runs out by time alone, with no height gained.
    sFixedTime += 0.6f;
    physics->UpdateJumpHold(true);
    EXPECT_TRUE(physics->bReleasedJump);
    EXPECT_FLOAT_EQ(physics->GravityAlpha, 1.0f);
}

TEST_F(NPhysicsControlTest, GravityFallsFasterAndStopsWhileSuppressed)
{
    NEntity* entity = SpawnNamed("Gravity", Walker(R"(FastFallGravMult="2")"));
    NPhysicsComponent* physics = Physics(entity);
    NSpatialComponent* spatial = Spatial(entity);
    spatial->GetCurrent().mVelocity = Vec3(0, 0, 3);
    EXPECT_FLOAT_EQ(physics->GetGravityAcceleration().z, -16.0f);
    spatial->GetCurrent().mVelocity = Vec3(0, 0, -3);
    // The multiplier of 2 applies only while the vertical velocity points down: 16 on the way up,
    // 32 on the way down.
    EXPECT_FLOAT_EQ(physics->GetGravityAcceleration().z, -32.0f);
    physics->ApplyMoveInput(Vec3(), false);
    EXPECT_FLOAT_EQ(spatial->GetCurrent().mAcceleration.z, -32.0f);
    physics->bSuppressPhysics = true;
    physics->ApplyMoveInput(Vec3(), false);
    // The -32 of the previous call must be overwritten with zero, or the spatial move would go on
    // accelerating a suppressed entity.
    EXPECT_EQ(spatial->GetCurrent().mAcceleration, Vec3());
}

TEST_F(NPhysicsControlTest, TerminalVelocityLimitsOnlyTheFall)
{
    NEntity* entity = SpawnNamed("Terminal", Walker());
    NPhysicsComponent* physics = Physics(entity);
    NSpatialComponent* spatial = Spatial(entity);
    // About 9.8, the speed reached by falling 3 units under the gravity of 16: sqrt(2 * 16 * 3).
    ASSERT_FLOAT_EQ(physics->TERMINAL_VELOCITY, 8.0f * std::sqrt(3.0f / 2.0f));
    // A round limit makes the cases below easy to work out.
    physics->TERMINAL_VELOCITY = 8.0f;
    const struct
    {
        Vec3 before, after;
        bool hugging;
    } cases[] = {
        {Vec3(3, 1, -10), Vec3(3, 1, -8), false},
        {Vec3(0, 0, 12), Vec3(0, 0, 12), false},
        {Vec3(0, 0, -5), Vec3(0, 0, -1.6f), true}, // sliding down a wall
    };
    for (const auto& c : cases)
    {
        // Both flags are set for the wall case, where the limit shrinks to a fifth: 8 * 0.2 = 1.6.
        physics->bWallHugging = c.hugging;
        physics->bCanWallJump = c.hugging;
        spatial->GetCurrent().mVelocity = c.before;
        physics->ApplyTerminalVelocity();
        ExpectNear3(spatial->GetCurrent().mVelocity, c.after);
    }
}

TEST_F(NPhysicsControlTest, ThePlayerControllerDrivesFromTheControlsAndReadsNothingWhileAMenuBlocks)
{
    MakeFlatFloor();
    NEntity* entity = SpawnNamed("Player", Walker("", "", "", R"(Z="0.8")"));
    NPlayerControllerComponent* controller = GetComponent<NPlayerControllerComponent>(entity);
    ASSERT_NE(controller, nullptr);
    const NHashedString gameplay = NHashedString::FromText("Gameplay");
    SetControl("MoveRight", 1.0f);
    SetControl("MoveForward", 1.0f);
    ExpectNear3(controller->ReadMoveRequest(), Vec3(0.70710677f, 0.70710677f, 0)); // diagonals are not faster
    Step();
    // Copied by value, so it keeps the velocity of this step. The diagonal request has length 1,
    // which gives the plain movement speed of 4.
    const Vec3 v = Spatial(entity)->GetCurrent().mVelocity;
    EXPECT_NEAR(Vec3Length(Vec3(v.x, v.y, 0)), 4.0f, 1e-4f);

    // Static so that the lambda, which captures nothing, can read it and the test can switch it
    // afterwards.
    static bool blocking = true;
    mPhysics.isMenuBlocking = [] { return blocking; };
    // MoveRight is still set to 1, so the zero comes from the menu and not from a released
    // control.
    EXPECT_FLOAT_EQ(controller->GetControlValue(gameplay, NHashedString::FromText("MoveRight")), 0.0f);
    SetJump(true, true);
    EXPECT_FALSE(controller->IsControlPressed(gameplay, NHashedString::FromText("Jump")));
    EXPECT_FALSE(controller->IsControlHeld(gameplay, NHashedString::FromText("Jump")));
    blocking = false;
    // The menu hides the input without clearing it: the held jump is seen again as soon as
    // blocking ends.
    EXPECT_TRUE(controller->IsControlHeld(gameplay, NHashedString::FromText("Jump")));
    // Without the input library every query reads no input.
    SetPhysicsAppServices(nullptr);
    EXPECT_FLOAT_EQ(controller->GetControlValue(gameplay, NHashedString::FromText("MoveRight")), 0.0f);
    EXPECT_FALSE(controller->IsControlHeld(gameplay, NHashedString::FromText("Jump")));
    EXPECT_FALSE(controller->IsControlReleased(gameplay, NHashedString::FromText("Jump")));
    EXPECT_FALSE(controller->IsControlUp(gameplay, NHashedString::FromText("Jump")));
    EXPECT_FALSE(controller->IsControlPressedRepeat(gameplay, NHashedString::FromText("Jump")));
}
} // namespace
