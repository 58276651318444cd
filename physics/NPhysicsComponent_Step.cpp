// The physics component in the fixed step: the motion step with its terminal
// velocity and wall-jump steering, the hooks the spatial component's move
// calls (standing, sliding, landing, leaving the ground, walls, the hit
// normal and slide blends, basing contacts), and grounding a spawned entity.

#include "physics/NPhysicsComponent.h"

#include "entity/ComponentAccess.h"
#include "physics/CollisionContactServices.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"
#include "physics/NListLease.h"
#include "physics/NSpatialComponent.h"
#include "physics/PhysicsAppServices.h"
#include "physics/UpAxis.h"

#include <cmath>

namespace
{
constexpr float kStandableUp = 0.5f;       // ground at least this flat can be stood on
constexpr float kWallNormalUp = 0.258819f; // within 15 degrees of vertical
constexpr float kCeilingDown = 0.866025f;  // within 30 degrees of straight down
constexpr float kWallSlideShare = 0.2f;    // of the terminal velocity while hugging a wall
constexpr float kGraceJumpSeconds = 0.1f;
constexpr float kWallJumpGraceSeconds = 0.15f;
constexpr float kStillHorizontal = 0.001f; // squared speed of a near-vertical landing

NHashedString Key(const char* text)
{
    return NHashedString::FromText(text);
}

// Interned while the program starts: a first landing or bump in a frame of
// play asks the name table for no memory.
const NHashedString kOnLandId = Key("OnLand");
const NHashedString kOnUngroundId = Key("OnUnground");
const NHashedString kOnHitWallId = Key("OnHitWall");
const NHashedString kOnSpawnGroundedId = Key("OnSpawnGrounded");

// Resolves the handle in the hit at the time of the call. The result can be null, and callers
// treat that as no primitive.
NCollisionInterface* HitPrimitive(const NCollisionHit& hit)
{
    return DynamicCast<NCollisionInterface>(hit.mPrimitive.Get());
}
} // namespace

// Ends riding on a base unless the body is hard attached to it, in which case the attachment
// stays.
void NPhysicsComponent::LeaveUnlockedBase()
{
    NCollisionContactServices* hooks = GetCollisionContactServices();
    NBasingState basing;
    if (GetOwner() != nullptr && hooks != nullptr &&
        hooks->GetBasingState(GetOwner(), basing) && basing.mBase != nullptr && !basing.mHardAttached)
        hooks->LeaveBase(GetOwner());
}

// A dead or suppressed body still goes through UpdateMotion, but with a time step of zero. A
// hard-attached body skips it altogether.
void NPhysicsComponent::StepMotion(float dt)
{
    NSpatialComponent* spatial = GetSpatial();
    if (spatial == nullptr)
        return;
    NCollisionContactServices* hooks = GetCollisionContactServices();
    NBasingState basing;
    if (hooks != nullptr && hooks->GetBasingState(GetOwner(), basing) && basing.mBase != nullptr &&
        basing.mHardAttached)
        return; // the base carries it
    const bool dead = hooks != nullptr && hooks->IsDead(GetOwner());
    spatial->UpdateMotion(dead || bSuppressPhysics ? 0.0f : dt);
}

// Limits only the fall; rising and horizontal speed pass unchanged. A limit of 0 or less means no
// limit at all.
void NPhysicsComponent::ApplyTerminalVelocity()
{
    NSpatialComponent* spatial = GetSpatial();
    if (spatial == nullptr || bSuppressTerminalVelocity || TERMINAL_VELOCITY <= 0.0f)
        return;
    // Hugging a wall slows the fall only for bodies that can wall jump: a terminal velocity of 10
    // becomes 2.
    const float limit = TERMINAL_VELOCITY * (bWallHugging && bCanWallJump ? kWallSlideShare : 1.0f);
    Vec3& velocity = spatial->GetCurrent().mVelocity;
    Vec3 vertical = VerticalPart(velocity);
    const float falling = UpComponent(vertical);
    // The limit is above zero here, so the divisor is too far below zero to vanish. Falling at -25
    // with a limit of 10 scales by 0.4, to -10.
    if (falling < -limit)
        vertical *= -limit / falling;
    velocity = HorizontalPart(velocity) + vertical;
}

// For a short while after a wall jump, pulls the horizontal velocity towards the push off the
// wall, overriding part of what movement control wrote. The pull weakens as time runs out: with a
// duration of 0.2 and 0.05 left, the share is 0.25.
void NPhysicsComponent::ApplyWallJumpForce(float dt)
{
    if (!(WallJumpForceTime > 0.0f))
        return;
    // The time is spent even when there is no spatial component to steer.
    WallJumpForceTime -= dt;
    NSpatialComponent* spatial = GetSpatial();
    if (spatial == nullptr)
        return;
    const Vec3 target = WallJumpNormal * WALLJUMP_VELOCITY;
    // Unclamped on the last step, where it may fall below 0.
    const float share = WALLJUMP_FORCE_DURATION != 0.0f ? WallJumpForceTime / WALLJUMP_FORCE_DURATION : 0.0f;
    Vec3& velocity = spatial->GetCurrent().mVelocity;
    const Vec3 horizontal = HorizontalPart(velocity);
    velocity = horizontal + (target - horizontal) * share + VerticalPart(velocity);
}

// Saves the contact state of the last move and clears it, so that Land and HitWall can set it
// afresh during the move. AfterMove compares old and new. The sliding flag is not cleared here and
// lasts until a later call changes it.
void NPhysicsComponent::BeforeMove()
{
    bOldWallHugging = bWallHugging;
    WallHugNormal = Vec3();
    // The copy must come before the flag is cleared, since the hooks called during the move tell
    // walking from landing by it.
    bOldGrounded = bGrounded;
    bGrounded = false;
    bWallHugging = false;
    bCanDownJump = false;
}

// Settles what the move did to the footing. A body that lost its ground is either put back on
// ground just below or ungrounded, and one that kept its footing reports its displacement.
void NPhysicsComponent::AfterMove(const Vec3& displacement)
{
    bool stillGrounded = bOldGrounded && bGrounded;
    if (bOldGrounded && !bGrounded)
    {
        bool landed = false;
        NSpatialComponent* spatial = GetSpatial();
        NCollisionComponent* collision = GetComponent<NCollisionComponent>(GetOwner());
        NCollisionInterface* active = collision != nullptr ? collision->GetActivePrimitive() : nullptr;
        // The tick of a jump press skips the probe; otherwise the jumping body would be pulled
        // straight back onto the ground it is leaving.
        if (bStickyWalking && !bIgnoreStickyWalkingThisTick && active != nullptr && spatial != nullptr)
        {
            // Walking off a small step: probe below for ground to stay on.
            NHitListLease lease;
            NArray<NCollisionHit>& hits = lease.Get();
            const Vec3 from = spatial->GetCurrent().mPosition;
            const bool clear = SweepPrimitive(active, from, from - gUpVector * StickyWalkingScalar,
                                              NCollisionMgr::GetInstance()->GetPrimitiveList(), hits,
                                              kQuerySurfaceNormal, 0xFFFFFFFFu);
            // Land runs callbacks, which may remove the primitive being swept. Holding a handle
            // and resolving it again for each hit avoids using a dangling pointer.
            const NHandle activeHandle = active->GetHandle();
            for (uint32_t i = 0; !clear && !bGrounded && i + 1 < hits.GetCount(); ++i)
            {
                const NCollisionHit record = hits[i];
                NCollisionInterface* other = HitPrimitive(record);
                active = DynamicCast<NCollisionInterface>(activeHandle.Get());
                // Passes over hits that do not block this primitive and surfaces that do not face
                // upwards.
                if (other == nullptr || active == nullptr || !other->BlocksHit(active, &record) ||
                    !(UpComponent(record.mSurfaceNormal) > 0.0f))
                    continue;
                spatial->GetCurrent().mPosition = record.mPosition;
                landed = true;
                Land(record);
                if (!bGrounded)
                    landed = false; // a slide: look further
            }
        }
        // Neither the move nor the probe found footing, so the body has really left the ground.
        if (!landed)
            Unground();
        // Ground found by the probe counts as ground kept, so walking down a step still reports
        // movement. A fresh landing does not, because the body was not grounded before.
        stillGrounded = landed;
    }
    if (stillGrounded && mGroundMoveCallbacks.GetCount() != 0)
    {
        Vec3 moved = displacement;
        mGroundMoveCallbacks.InvokeVoid(GetOwner(), moved);
    }
}

// Takes a contact from below and decides between standing and sliding. The surface friction is
// stored first and so holds for both. A body already grounded before the move returns early,
// without the landing events and effects.
void NPhysicsComponent::Land(const NCollisionHit& hit)
{
    NCollisionContactServices* hooks = GetCollisionContactServices();

    // Landing on something other than the base ridden leaves that base.
    NEntity* hitEntity = Cast<NEntity>(HitPrimitive(hit));
    NBasingState hitBasing;
    const bool hitHasBasing = hitEntity != nullptr && hooks != nullptr &&
                              hooks->GetBasingState(hitEntity, hitBasing);
    NBasingState basing;
    // A ridden base is kept only if the entity hit is that base and has a basing state, or if the
    // body is hard attached.
    if (hooks != nullptr && hooks->GetBasingState(GetOwner(), basing) && basing.mBase != nullptr &&
        (basing.mBase != hitEntity || !hitHasBasing) && !basing.mHardAttached)
        hooks->LeaveBase(GetOwner());

    GroundMaterial_Surface = hit.mFeature.mSurface;
    GroundMaterial_bHasFrictionScalar = hit.mFeature.mSurfaceFlag != 0;
    GroundMaterial_FrictionScalar = hit.mFeature.mSurfaceValue;
    // Rebuilt from the constants for each contact, so the friction flag of the previous surface
    // does not linger.
    bEffHasGroundFriction = MyConstants.bHasGroundFriction;
    if (bEffHasGroundFriction)
        EffGroundFriction = MyConstants.GroundFriction;
    if (GroundMaterial_bHasFrictionScalar)
    {
        // The surface's own friction replaces the constant.
        EffGroundFriction = GroundMaterial_FrictionScalar;
        bEffHasGroundFriction = true;
    }

    NSpatialComponent* spatial = GetSpatial();
    // The queries are asked only about ground that is flat enough; with none registered, the slope
    // alone decides.
    const bool canStand = UpComponent(hit.mSurfaceNormal) >= kStandableUp &&
                          (mCanLandQueries.GetCount() == 0 || mCanLandQueries.InvokeUntilResult(GetOwner(), hit));
    if (!canStand)
    {
        // A slide leaves bGrounded and GroundNormal alone, so it neither refills the jumps nor
        // counts as a landing.
        bSliding = true;
        if (spatial != nullptr)
        {
            const bool fast = UpComponent(spatial->GetCurrent().mVelocity) < EFFECTS_THRESHOLD;
            if (mSlideCallbacks.GetCount() != 0)
                mSlideCallbacks.InvokeVoid(GetOwner(), hit, bEffectsReady_Slide && fast);
            // Slide effects are offered once and stay off until a proper landing arms them again,
            // or a body in constant contact with a slope would repeat them.
            bEffectsReady_Slide = false;
        }
        return;
    }

    bSliding = false;
    GroundNormal = hit.mSurfaceNormal;
    bGrounded = true;
    // Dropping down is allowed unless a registered query refuses it.
    bCanDownJump = !(mCanDownJumpQueries.GetCount() != 0 && !mCanDownJumpQueries.InvokeUntilResult(GetOwner(), hit));
    if (bOldGrounded)
    {
        // Gives back jumps spent while the footing was not lost for a whole move.
        if (JumpsRemaining < MaxJumps)
        {
            JumpsRemaining = MaxJumps;
            GravityAlpha = 1.0f;
        }
        return;
    }

    // Clearing the cooldown lets the next jump start as soon as the body is down. The grace period
    // has no use once there is ground again.
    mGraceJumpTimer = -1.0f;
    mJumpCooldownTimer = -1.0f;
    if (mJumpBufferTimer > 0.0f)
        bDoGraceJumpNextTick = true; // the buffered jump fires at the next input step
    const float now = PhysicsFixedTime();
    // A landing is hard if the previous state was falling fast enough, or if a jump has lasted at
    // least the canonical time. The start time is -1 when no jump is under way, so a plain fall is
    // judged by speed alone.
    const bool hard = (spatial != nullptr && UpComponent(spatial->GetPrevious().mVelocity) < EFFECTS_THRESHOLD) ||
                      (THIS_JUMP_START_TIME > 0.0f && now - THIS_JUMP_START_TIME >= CANON_JUMP_TIME);
    if (spatial != nullptr)
    {
        FireEvent(kOnLandId, GetHandle(), hitHasBasing ? hitBasing.mComponent : NHandle());
        if (mLandCallbacks.GetCount() != 0)
            mLandCallbacks.InvokeVoid(GetOwner(), hit, bEffectsReady_Land && hard);
        // Reset only after the event and the callbacks, so during them the jump's start time and
        // the count of jumps remaining still describe the flight just ended.
        THIS_JUMP_START_TIME = -1.0f;
        // Landing effects stay off until Unground arms them again.
        bEffectsReady_Land = false;
        bEffectsReady_Slide = true;
    }
    GravityAlpha = 1.0f;
    JumpsRemaining = MaxJumps;
    // A near-vertical landing snaps onto the contact point.
    if (spatial != nullptr && !bSuppressPhysics &&
        Vec3LengthSq(HorizontalPart(spatial->GetPrevious().mVelocity)) < kStillHorizontal)
        spatial->GetCurrent().mPosition = hit.mPosition;
}

// Runs when the ground is lost in a move and also when StartJump makes an air jump. Only the first
// departure, with the jump count still full, opens the grace period and reports leaving the
// ground; later air jumps just spend a jump.
void NPhysicsComponent::Unground()
{
    NSpatialComponent* spatial = GetSpatial();
    // A body without air control that steps off an edge loses its filtered velocity instead of
    // carrying it through the fall. StartJump sets the upward velocity before coming here, so a
    // rising jump keeps it.
    if (spatial != nullptr && UpComponent(spatial->GetCurrent().mVelocity) <= 0.0f && !HasAirControl())
        ZeroInertia(); // walked off rather than jumped
    bEffectsReady_Land = true;
    if (JumpsRemaining == MaxJumps)
    {
        // For this short time ApplyMoveInput still accepts a jump, and StartJump gives back the
        // one spent below.
        if (spatial != nullptr)
            mGraceJumpTimer = kGraceJumpSeconds;
        LeaveUnlockedBase();
        FireEvent(kOnUngroundId, GetHandle(), NHandle());
        if (mUngroundCallbacks.GetCount() != 0)
            mUngroundCallbacks.InvokeVoid(GetOwner());
    }
    // Leaving the ground spends a jump, a jump from the ground included.
    --JumpsRemaining;
}

// On the ground a wall affects the stored inertia; in the air it can start a wall hug and make a
// wall jump possible. The event and the hit callbacks come first in both cases.
void NPhysicsComponent::HitWall(const NCollisionHit& hit)
{
    FireEvent(kOnHitWallId, GetHandle(), NHandle());
    if (mHitWallCallbacks.GetCount() != 0)
        mHitWallCallbacks.InvokeVoid(GetOwner(), hit);

    if (bGrounded)
    {
        // If both options are set, killing wins, since reflecting taps that are already zero
        // changes nothing.
        if (MyConstants.bKillInertiaOnHitWall)
            ZeroInertia();
        if (MyConstants.bReflectInertiaOnHitWall)
        {
            const NSpatialComponent* spatial = GetSpatial();
            const Vec3 velocity = spatial != nullptr ? spatial->GetCurrent().mVelocity : Vec3();
            const Vec3& n = hit.mNormal;
            // Only a nearly upright wall hit fast enough bounces the inertia back, damped.
            // Otherwise the part along the normal is removed, so the filters stop driving the body
            // into the wall.
            if (std::fabs(UpComponent(n)) < kWallNormalUp &&
                std::fabs(Vec3Dot(n, velocity)) > MyConstants.RollBounceSlideVelocityThreshold)
            {
                ReflectInertia(n);
                ScaleInertia(MyConstants.RollBounceInertiaDampening);
            }
            else
            {
                RemoveInertiaAlong(n);
            }
        }
        NCollisionContactServices* hooks = GetCollisionContactServices();
        if (hooks != nullptr)
            hooks->CancelKnockbackAgainst(GetOwner(), hit.mNormal.x);
        return;
    }

    if (mCanWallHugQueries.GetCount() != 0 && !mCanWallHugQueries.InvokeUntilResult(GetOwner(), hit))
        return;
    // Set even for bodies that cannot wall jump; the rest of the hug is only for those that can.
    bWallHugging = true;
    WallHugNormal = hit.mSurfaceNormal;
    if (!bCanWallJump)
        return;
    // Touching a wall gives back all jumps but one and does not lower a higher count: with
    // MaxJumps 3, 0 becomes 2 and 3 stays 3.
    JumpsRemaining = MaxJumps - 1 > JumpsRemaining ? MaxJumps - 1 : JumpsRemaining;
    // The push direction is kept level, so a leaning wall does not change the height of a wall
    // jump.
    Vec3Normalize(HorizontalPart(hit.mSurfaceNormal), WallJumpNormal);
    GravityAlpha = 1.0f;
    // Renewed at each contact, so a wall jump still works for 0.15 seconds after the body leaves
    // the wall.
    mWallJumpGraceTimer = kWallJumpGraceSeconds;
    // Reported only when the hug begins, not in each move that continues it.
    if (bWallHugging && !bOldWallHugging && mWallHugCallbacks.GetCount() != 0)
        mWallHugCallbacks.InvokeVoid(GetOwner(), hit);
}

// For a walking body, tips the normal of ground too steep to stand on into the horizontal, so that
// it acts as an upright wall and does not lift the body. Only mNormal changes; mSurfaceNormal,
// which Land judges, keeps the real slope.
void NPhysicsComponent::AdjustHit(NCollisionHit& hit)
{
    if (!bOldGrounded || bSliding || !(UpComponent(hit.mNormal) < kStandableUp))
        return;
    const Vec3 horizontal = HorizontalPart(hit.mNormal);
    // A normal pointing straight down has no horizontal part to normalize and is left as it is.
    if (Vec3LengthSq(horizontal) > 0.0f)
        Vec3Normalize(horizontal, hit.mNormal);
}

// Adjusts only the vertical share, and where no case applies the caller's value stands. The order
// matters: the last case overrides the ceiling case for a sliding body.
void NPhysicsComponent::GetSlideBlend(float& /*horizontal*/, float& vertical, const NCollisionHit& hit, int32_t flag)
{
    if (flag == 0 && !bSliding && bOldGrounded)
        vertical = 0.0f;
    if (Vec3Dot(hit.mNormal, -gUpVector) > kCeilingDown)
        vertical = 0.0f;
    if (flag != 0 && bSliding)
        vertical = 1.0f;
}

// Refuses contact only when this body is the one hit, both are rising and it rises faster than the
// mover: 5 against 3 is refused, 5 against 5 allowed. In doubt, as when a component is absent,
// contact is allowed.
bool NPhysicsComponent::AllowsBasingContact(NEntity* hitEntity, NEntity* moverEntity)
{
    if (hitEntity != GetOwner() || hitEntity == nullptr || moverEntity == nullptr)
        return true;
    const NSpatialComponent* hitSpatial = GetComponent<NSpatialComponent>(hitEntity);
    const NSpatialComponent* moverSpatial = GetComponent<NSpatialComponent>(moverEntity);
    if (hitSpatial == nullptr || moverSpatial == nullptr)
        return true;
    const float hitRise = UpComponent(hitSpatial->GetCurrent().mVelocity);
    const float moverRise = UpComponent(moverSpatial->GetCurrent().mVelocity);
    return !(hitRise > 0.0f && moverRise > 0.0f && hitRise > moverRise);
}

// The timer set for a down jump is counted down in ApplyMovementControl; once it has run out, the
// registered queries decide.
bool NPhysicsComponent::IsDroppingThroughLedges()
{
    if (DownJumpTime > 0.0f)
        return true;
    return mDropThroughQueries.GetCount() != 0 && mDropThroughQueries.InvokeUntilResult(GetOwner());
}

// Sweeps the active primitive down onto the first ground and settles the object there. Returns
// true only if ground was found. A physics component is optional; without one only the position
// changes.
bool NPhysicsComponent::SnapToGround(NRTTIBase* object, float raise, float drop)
{
    NSpatialComponent* spatial = Cast<NSpatialComponent>(object);
    NCollisionComponent* collision = Cast<NCollisionComponent>(object);
    NPhysicsComponent* physics = Cast<NPhysicsComponent>(object);
    if (spatial == nullptr || collision == nullptr)
        return false;
    NCollisionInterface* active = collision->GetActivePrimitive();
    if (active == nullptr)
    {
        spatial->SnapToCurrent();
        return false;
    }
    // The drop is measured from the raised start: a raise of 4 and a drop of 12 reach 8 below the
    // object's position.
    const Vec3 start = spatial->GetCurrent().mPosition + gUpVector * raise;
    NHitListLease lease;
    NArray<NCollisionHit>& hits = lease.Get();
    const bool clear = SweepPrimitive(active, start, start - gUpVector * drop,
                                      NCollisionMgr::GetInstance()->GetPrimitiveList(), hits, 0,
                                      collision->GetSweepMask());
    if (clear)
    {
        spatial->SnapToCurrent();
        return false;
    }
    const NCollisionHit ground = hits[0];
    spatial->GetCurrent().mPosition = ground.mPosition;
    if (physics != nullptr)
    {
        // Must come before Land: with bOldGrounded set, Land takes its quiet path, so spawning
        // fires no landing event or landing callback.
        physics->SetGrounded();
        physics->Land(ground);
        // Starts the body with a downward velocity, except for one that bounces. It has to follow
        // SetGrounded, which zeroes the velocity.
        if (collision->GetActiveDefaultResponse() != kResponseBounce)
            spatial->GetCurrent().mVelocity = gUpVector * -physics->TERMINAL_VELOCITY;
        // Called without input to restore the gravity that SetGrounded cleared.
        physics->ApplyMoveInput(Vec3(), false);
        physics->FireEvent(kOnSpawnGroundedId, HandleOf(object), ground.mPrimitive);
    }
    spatial->SnapToCurrent();
    return true;
}

// Grounds the owner once. The flag is set even if no ground was found, so a later call does not
// move the body again.
void NPhysicsComponent::PostLoad(NHandle /*spawner*/, bool /*restored*/)
{
    if (bSuppressPhysics || bSkipInitialGrounding)
        return;
    SnapToGround(GetOwner(), 4.0f, 12.0f);
    bSkipInitialGrounding = true;
}

// Puts the body at rest as if it had already been standing. Setting the old flag too keeps the
// next contact within the same move from counting as a landing.
void NPhysicsComponent::SetGrounded()
{
    JumpsRemaining = MaxJumps;
    GravityAlpha = 1.0f;
    bGrounded = true;
    bOldGrounded = true;
    bSliding = false;
    GroundNormal = gUpVector;
    if (NSpatialComponent* spatial = GetSpatial())
    {
        spatial->GetCurrent().mVelocity = Vec3();
        spatial->GetCurrent().mAcceleration = Vec3();
        spatial->SnapToCurrent();
    }
}

// Drops the grounded state quietly: unlike Unground, it spends no jump, fires no event and leaves
// the velocity alone.
void NPhysicsComponent::ClearGrounded()
{
    GravityAlpha = 1.0f;
    bGrounded = false;
    bOldGrounded = false;
    bSliding = false;
    GroundNormal = gUpVector;
}
