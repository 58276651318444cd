// The physics component's jumps and gravity: requests granted, buffered or
// refused by the jump timers, the launch speed of each jump of a series
// (raised by running speed), the variable height through the gravity blend,
// wall jumps and the gravity handed to the spatial component.

#include "physics/NPhysicsComponent.h"

#include "core/MathUtil.h"
#include "entity/ComponentAccess.h"
#include "entity/NDataComponent.h"
#include "physics/CollisionContactServices.h"
#include "physics/NSpatialComponent.h"
#include "physics/PhysicsAppServices.h"
#include "physics/UpAxis.h"

#include <cmath>

namespace
{
constexpr float kJumpWindow = 0.1f; // grace, cooldown and buffer, seconds
// The timers rest here; the tests ask for a value above 0, so an idle timer reads as expired.
constexpr float kTimerIdle = -1.0f;

// A negative height bonus can push the radicand below zero; the jump then gets no launch speed
// rather than a NaN.
float SafeSqrt(float x)
{
    return x > 0.0f ? std::sqrt(x) : 0.0f;
}
} // namespace

// Grants a jump, buffers it or lets it wait for a landing, then sets the acceleration. Gravity
// comes last because StartJump changes both the gravity blend and the velocity it depends on.
void NPhysicsComponent::ApplyMoveInput(const Vec3& move, bool jumpRequested)
{
    bool grace = mGraceJumpTimer > 0.0f;
    if (jumpRequested || bDoGraceJumpNextTick)
    {
        if ((bWallHugging || mWallJumpGraceTimer > 0.0f) && bCanWallJump)
        {
            // The refill must precede StartJump, which derives the place in the jump series from
            // the jumps remaining.
            JumpsRemaining = MaxJumps;
            grace = true;
        }
        if (JumpsRemaining > 0 || grace)
        {
            // A press during the cooldown is remembered instead of lost. A jump buffered before
            // landing skips this test.
            if (mJumpCooldownTimer > 0.0f && !bDoGraceJumpNextTick)
            {
                mJumpBufferTimer = kJumpWindow;
            }
            else
            {
                // Without air control the direction at take-off carries the jump.
                if (!HasAirControl() && mInertiaTaps.GetCount() != 0)
                    mInertiaTaps[0].velocity = HorizontalPart(move);
                StartJump();
            }
        }
        else
        {
            // No jump is left, but if the body lands before this timer runs out, Land has the jump
            // fire at the next input step.
            mJumpBufferTimer = kJumpWindow;
        }
    }
    if (NSpatialComponent* spatial = GetSpatial())
        spatial->GetCurrent().mAcceleration = bSuppressPhysics ? Vec3() : GetGravityAcceleration();
}

// GravityAlpha 1 gives CANON_GRAV_DOWN and 0 gives CANON_GRAV_DOWN_SHORT. With 20 and 40 for
// these, an alpha of 0.25 gives 35. The fast-fall factor applies only while moving down.
Vec3 NPhysicsComponent::GetGravityAcceleration() const
{
    const NSpatialComponent* spatial = GetSpatial();
    if (spatial == nullptr)
        return Vec3();
    float gravity = CANON_GRAV_DOWN_SHORT + (CANON_GRAV_DOWN - CANON_GRAV_DOWN_SHORT) * GravityAlpha;
    if (UpComponent(spatial->GetCurrent().mVelocity) < 0.0f)
        gravity *= CANON_GRAV_FASTFALL_MULT;
    return gUpVector * -gravity;
}

void NPhysicsComponent::StartJump()
{
    // Both pending requests are cleared, so one press cannot launch twice.
    bDoGraceJumpNextTick = false;
    mJumpBufferTimer = kTimerIdle;
    mJumpCooldownTimer = kJumpWindow;
    if (mGraceJumpTimer > 0.0f)
    {
        // The jump spent by walking off the edge is given back.
        mGraceJumpTimer = kTimerIdle;
        ++JumpsRemaining;
    }
    // Counted after the refund above: with MaxJumps 2, two jumps remaining give index 0 and one
    // gives index 1.
    const int32_t index = MaxJumps - JumpsRemaining;
    PrepareJump(index);

    NCollisionContactServices* hooks = GetCollisionContactServices();
    NBasingState basing;
    const bool hasBasing =
        GetOwner() != nullptr && hooks != nullptr && hooks->GetBasingState(GetOwner(), basing);
    if (NSpatialComponent* spatial = GetSpatial())
    {
        // The vertical velocity is replaced, not added to, so a jump made while falling still gets
        // its full launch speed.
        Vec3 velocity = HorizontalPart(spatial->GetCurrent().mVelocity) + gUpVector * THIS_JUMP_UP;
        float impart = 0.0f;
        NSpatialComponent* baseSpatial =
            hasBasing && basing.mBase != nullptr ? GetComponent<NSpatialComponent>(basing.mBase) : nullptr;
        // Only a rising base adds to the jump; a sinking one does not weaken it. A base rising at
        // 4 with an impart of 0.5 adds 2.
        if (baseSpatial != nullptr && hooks != nullptr && hooks->GetImpart(basing.mBase, impart) &&
            impart > 0.0f && UpComponent(baseSpatial->GetCurrent().mVelocity) > 0.0f)
            velocity += VerticalPart(baseSpatial->GetCurrent().mVelocity) * impart;
        if ((bWallHugging || mWallJumpGraceTimer > 0.0f) && bCanWallJump)
        {
            mWallJumpGraceTimer = kTimerIdle;
            // The run-up is dropped for a push away from the wall, while the launch speed is kept.
            // ApplyWallJumpForce goes on steering for the duration set here.
            velocity = VerticalPart(velocity) + WallJumpNormal * WALLJUMP_VELOCITY;
            WallJumpForceTime = WALLJUMP_FORCE_DURATION;
        }
        spatial->GetCurrent().mVelocity = velocity;
    }

    if (hasBasing && basing.mBase != nullptr)
    {
        if (!basing.mHardAttached)
            hooks->LeaveBase(GetOwner());
    }
    else if (!bGrounded)
    {
        // An air jump spends its jump here; a ground jump when its move leaves the ground.
        Unground();
    }
    if (mJumpCallbacks.GetCount() != 0)
        mJumpCallbacks.InvokeVoid(GetOwner(), index);
}

// Derives the launch speed from the wanted height as sqrt(2 * height * gravity): height 2 under
// gravity 25 gives 10. An index outside the known heights keeps the previous jump's figures and
// resets only the hold state.
void NPhysicsComponent::PrepareJump(int32_t index)
{
    const NSpatialComponent* spatial = GetSpatial();
    // A jump count from saved state may exceed the heights kept.
    const int32_t heights = static_cast<int32_t>(MyConstants.JumpHeights.GetCount());
    if (index >= 0 && index < NUM_JUMPS && index < heights && spatial != nullptr)
    {
        THIS_JUMP_HEIGHT = MyConstants.JumpHeights[static_cast<uint32_t>(index)];
        // Taken before the bonus is added, so the bonus raises the full jump but not the short
        // one.
        THIS_JUMP_HEIGHT_SHORT = THIS_JUMP_HEIGHT * SHORT_JUMP_SCALAR;
        NDataComponent* data = GetComponent<NDataComponent>(GetOwner());
        NDatum bonus;
        if (data != nullptr && data->GetDatum(FixedName<"JumpHeightBonus">(), bonus) &&
            std::isfinite(bonus.GetValue().floatValue))
            THIS_JUMP_HEIGHT += bonus.GetValue().floatValue;
        const float standing = SafeSqrt(2.0f * THIS_JUMP_HEIGHT * CANON_GRAV_DOWN);
        THIS_JUMP_START_HEIGHT = UpComponent(spatial->GetCurrent().mPosition);
        THIS_JUMP_START_TIME = PhysicsFixedTime();
        // Without a movement speed there is nothing to divide by, so any lateral speed counts as a
        // full run.
        float running = LATERAL_SPEED != 0.0f ? 1.0f : 0.0f;
        if (MOVEMENT_SPEED != 0.0f)
            running = Clamp01(LATERAL_SPEED / MOVEMENT_SPEED);
        const float moving = SafeSqrt(2.0f * (CANON_MOVING_JUMP_DELTA + THIS_JUMP_HEIGHT) * CANON_GRAV_DOWN);
        THIS_JUMP_UP = standing + (moving - standing) * running;
    }
    bReleasedJump = false;
    GravityAlpha = 1.0f;
}

// The first step without the button fixes the gravity for the rest of the jump: the less height
// gained beyond the short jump, the closer the blend moves to the short-jump gravity.
void NPhysicsComponent::UpdateJumpHold(bool held)
{
    const float elapsed = PhysicsFixedTime() - THIS_JUMP_START_TIME;
    if (!held)
    {
        const NSpatialComponent* spatial = GetSpatial();
        if (spatial != nullptr && !bReleasedJump)
        {
            bReleasedJump = true;
            const float gained =
                UpComponent(spatial->GetCurrent().mPosition) - THIS_JUMP_START_HEIGHT - THIS_JUMP_HEIGHT_SHORT;
            // With a full height of 4 and a short height of 1, letting go 2.5 up gives (2.5 - 1) /
            // 3 = 0.5. Equal heights would divide by zero, so they are handled apart.
            const float span = THIS_JUMP_HEIGHT - THIS_JUMP_HEIGHT_SHORT;
            if (span == 0.0f)
                GravityAlpha = gained > 0.0f ? 1.0f : 0.0f;
            else
                GravityAlpha = Clamp(gained / span, 0.0f, 1.0f);
        }
    }
    else if (elapsed > CANON_JUMP_TIME)
    {
        // Holding past the canonical jump time ends the hold.
        bReleasedJump = true;
    }
}

void NPhysicsComponent::TickTimers(float dt)
{
    for (float* timer : {&mGraceJumpTimer, &mJumpCooldownTimer, &mJumpBufferTimer, &mWallJumpGraceTimer})
        *timer = *timer - dt > kTimerIdle ? *timer - dt : kTimerIdle;
}
