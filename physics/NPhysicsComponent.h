#pragma once
// The movement model of an entity: gravity and launch speeds derived from a
// table of jump heights, movement input filtered through a bank of friction
// taps (inertia) with ground and air friction, jump series, wall jumps,
// standing, sliding and landing, bouncing and a terminal falling speed.
//
// It owns no position: it sets the velocity and acceleration of the entity's
// spatial component and the response of its collision primitives. It has no
// tick of its own. A controller drives it once per fixed step in two phases,
// every entity's first phase before any entity's second:
//   tick:      UpdateJumpHold, ApplyMovementControl (input) or
//              UpdateBounceResponse (bodies that only bounce), ApplyMoveInput
//   late tick: ApplyWallJumpForce, StepMotion, ApplyTerminalVelocity, TickTimers
// and the spatial component's move calls its contact hooks (BeforeMove,
// AfterMove, Land, HitWall, AdjustHit, GetSlideBlend, AllowsBasingContact).
//
// The constant sets come from "Constants" children of its blocks; the live
// set's derived values are recomputed by ApplyConstants. Other components and
// game code read the state fields directly and follow the movement through
// the twelve lists; each list gets the owning entity first.
//
// Short names "Physics", "Jump" and "Gravity"; saves its state (field names,
// derived values in upper case, the two constant records with their
// prefixes). Main thread only, inside the fixed step.

#include "core/NDelegateList.h"
#include "core/NTreeMap.h"
#include "core/NVector.h"
#include "entity/NSerialComponent.h"
#include "physics/NPhysicsConstants.h"

#include <cstdint>

struct NCollisionHit;
class NSpatialComponent;

class NPhysicsComponent : public NRTTIClass<NSerialComponent, "NPhysicsComponent">
{
public:
    // Inertia banks read from data stop at this many taps.
    static constexpr int32_t kMaxInertiaTaps = 64;

    using GroundMoveCallbacks = NDelegateList<void(NEntity*, Vec3&)>;
    using JumpCallbacks = NDelegateList<void(NEntity*, int32_t)>;
    using HitCallbacks = NDelegateList<void(NEntity*, const NCollisionHit&)>;
    using FlaggedHitCallbacks = NDelegateList<void(NEntity*, const NCollisionHit&, bool)>;
    using EntityCallbacks = NDelegateList<void(NEntity*)>;
    using HitQueries = NDelegateList<bool(NEntity*, const NCollisionHit&)>;
    using EntityQueries = NDelegateList<bool(NEntity*)>;

    NPhysicsComponent();

    // Prepares jump 0.
    void OnAttached() override;
    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    // The initial grounding of a spawned entity.
    void PostLoad(NHandle spawner, bool restored) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // ---- Constants ----
    // Makes a copy of set live (and the defaults too) and recomputes the
    // derived values, with the data component's bonuses.
    void ApplyConstants(const NPhysicsConstants& set, bool alsoDefaults);
    // The named set, inserted as a default set when missing. Sets are never
    // removed, so the reference stays valid while the component lives.
    NPhysicsConstants& FindOrAddConstantSet(NHashedString name);
    // A default set with one jump, made live (defaults untouched).
    void InitPhysics(float footSpeed, float jumpHeight, float jumpTime, float shortJumpScalar, float effectsThreshold);
    // The zero tap, then count taps of frictions from min to max in a
    // geometric series; only the zero tap unless 0 < min < max and count >= 2.
    void SetupInertiaTaps(int32_t count, float minFriction, float maxFriction);

    // ---- Fixed step: movement control and inertia ----
    void ApplyMovementControl(const Vec3& move, bool jumpPressed, bool jumpHeld, float dt);
    void UpdateBounceResponse();
    void UpdateInertiaTaps(const Vec3& move, float dt);
    Vec3 GetInertiaVelocity(float friction, const Vec3& move) const;
    // False exactly when the air friction is set to 0: no steering in the air.
    bool HasAirControl() const;
    void ZeroInertia();
    void ReflectInertia(const Vec3& normal);
    void RemoveInertiaAlong(const Vec3& normal);
    void ScaleInertia(float factor);
    void AddInertia(const Vec3& delta);

    // ---- Fixed step: jumping and gravity ----
    void ApplyMoveInput(const Vec3& move, bool jumpRequested);
    Vec3 GetGravityAcceleration() const;
    void StartJump();
    void PrepareJump(int32_t index);
    void UpdateJumpHold(bool held);
    void TickTimers(float dt);

    // ---- Fixed step: motion and contacts ----
    void ApplyWallJumpForce(float dt);
    void StepMotion(float dt);
    void ApplyTerminalVelocity();
    void BeforeMove();
    void AfterMove(const Vec3& displacement);
    void Land(const NCollisionHit& hit);
    void Unground();
    void HitWall(const NCollisionHit& hit);
    // Walking, a slope steeper than 60 degrees is met as a vertical wall.
    void AdjustHit(NCollisionHit& hit);
    void GetSlideBlend(float& horizontal, float& vertical, const NCollisionHit& hit, int32_t flag);
    // Asked on the hit entity's component before the mover mounts it: false
    // when both rise and the hit entity rises faster.
    bool AllowsBasingContact(NEntity* hitEntity, NEntity* moverEntity);
    bool IsDroppingThroughLedges();
    // Sweeps the entity's active primitive from raise above its position to
    // drop below that and stands it on what it meets; false when nothing.
    static bool SnapToGround(NRTTIBase* object, float raise, float drop);
    void SetGrounded();
    void ClearGrounded();

    const NArray<NInertiaTap>& GetInertiaTaps() const { return mInertiaTaps; }
    NArray<NInertiaTap>& GetInertiaTaps() { return mInertiaTaps; }
    float GetGraceJumpTimer() const { return mGraceJumpTimer; }
    float GetJumpCooldownTimer() const { return mJumpCooldownTimer; }
    float GetJumpBufferTimer() const { return mJumpBufferTimer; }
    float GetWallJumpGraceTimer() const { return mWallJumpGraceTimer; }

    // ---- Lists other components and game code append to ----
    GroundMoveCallbacks mGroundMoveCallbacks; // (owner, step displacement) after a step that ends grounded
    JumpCallbacks mJumpCallbacks;             // (owner, jump index) a jump started
    HitCallbacks mHitWallCallbacks;           // (owner, hit) every wall contact
    FlaggedHitCallbacks mLandCallbacks;       // (owner, hit, hard) first landing
    FlaggedHitCallbacks mSlideCallbacks;      // (owner, hit, fast) ground too steep to stand on
    EntityCallbacks mUngroundCallbacks;       // (owner) left the ground with the jump count full
    HitCallbacks mWallHugCallbacks;           // (owner, hit) started hugging a wall
    HitQueries mCanWallHugQueries;            // false: no hugging
    HitQueries mCanDownJumpQueries;           // false: no down jump from here
    EntityQueries mAirSteerQueries;           // true: input steers in the air without air control
    EntityQueries mDropThroughQueries;        // true: shallow ledges let the entity through
    HitQueries mCanLandQueries;               // false: the contact counts as a slide

    // ---- State (saved under these names unless marked) ----
    int32_t BouncesRemaining = 0;      // negative: unlimited
    float BounceDampening = 1.0f;      // velocity factor per bounce
    float BounceThreshold = 0.0f;      // least speed that bounces when unlimited
    NPhysicsConstants MyConstants;     // the live set
    NPhysicsConstants DefConstants;    // what "Delta" blocks start from
    NHashedString LiveSetName = gNullNameId;
    bool bGrounded = false;
    bool bOldGrounded = false;
    bool bSliding = false;             // touching ground too steep to stand on
    Vec3 GroundNormal{0.0f, 0.0f, 1.0f};
    bool bWallHugging = false;
    bool bOldWallHugging = false;
    Vec3 WallHugNormal;
    float DownJumpTime = 0.0f;         // seconds in which shallow ledges let the entity through
    float WallGripTimer = 0.15f;       // carried and saved only
    int32_t MaxJumps = -1;
    int32_t JumpsRemaining = -1;
    float GravityAlpha = 1.0f;         // 0 short-jump gravity .. 1 full-jump gravity
    bool bCanWallJump = false;         // only saved state sets it
    bool bCanDownJump = false;
    int32_t NUM_JUMPS = 0;
    float TERMINAL_VELOCITY = 0.0f;    // 0: no limit
    float MOVEMENT_SPEED = 0.0f;
    float THIS_JUMP_HEIGHT = 0.0f;
    float THIS_JUMP_UP = 0.0f;
    float THIS_JUMP_HEIGHT_SHORT = 0.0f;
    float THIS_JUMP_START_HEIGHT = 0.0f; // the position's height on the world's up axis at take-off
    float THIS_JUMP_START_TIME = -1.0f;  // fixed-step time at take-off; -1: no jump under way
    float LATERAL_SPEED = 0.0f;
    bool bReleasedJump = false;
    Vec3 WallJumpNormal;
    float WallJumpForceTime = 0.0f;
    bool bDoGraceJumpNextTick = false;
    float MULTI_JUMP_HEIGHT_SUM = 0.0f;
    float SHORT_JUMP_SCALAR = 1.0f;
    float CANON_JUMP_TIME = 0.0f;
    float CANON_JUMP_HEIGHT = 0.0f;
    float CANON_JUMP_UP = 0.0f;
    float CANON_GRAV_DOWN = 0.0f;
    float CANON_GRAV_DOWN_SHORT = 0.0f;
    float CANON_MOVING_JUMP_DELTA = 0.0f;
    float CANON_GRAV_FASTFALL_MULT = 1.0f;
    bool bEffectsReady_Land = false;
    bool bEffectsReady_Slide = false;
    float EFFECTS_THRESHOLD = 0.0f;
    float WALLJUMP_VELOCITY = 0.0f;
    float WALLJUMP_FORCE_DURATION = 0.4f;
    bool bStickyWalking = false;
    float StickyWalkingScalar = 1.0f;
    bool bIgnoreStickyWalkingThisTick = false;
    bool bPhysicsDisabled = false;     // set by "rest" and pickups; no step reads it
    bool bLastPhysicsDisabled = false;
    bool bAllowRejump = false;         // set by "rejump"; no step reads it
    bool bEffHasGroundFriction = false;
    float EffGroundFriction = 0.0f;
    NHashedString GroundMaterial_Surface = gNullNameId; // saved as "GroundMaterial.Surface"
    bool GroundMaterial_bHasFrictionScalar = false;
    float GroundMaterial_FrictionScalar = 0.0f;
    bool bSuppressPhysics = false;     // gravity, control and contacts off
    bool bSuppressTerminalVelocity = false;
    bool bSkipInitialGrounding = false;

private:
    // Calls visit(key, field) for every saved field of the component.
    template <class Visitor>
    void VisitSavedFields(Visitor&& visit);
    // The entity's spatial component, or null.
    NSpatialComponent* GetSpatial() const;
    // The entity leaves a base it rides on unlocked.
    void LeaveUnlockedBase();

    NTreeMap<NHashedString, NPhysicsConstants> mConstantSets; // never shrinks
    float mGraceJumpTimer = -1.0f;     // seconds left to jump after leaving the ground
    float mJumpCooldownTimer = -1.0f;  // after a take-off requests are buffered
    float mJumpBufferTimer = -1.0f;    // a refused request is remembered
    float mWallJumpGraceTimer = -1.0f; // a wall jump is allowed after leaving a wall
    NArray<NInertiaTap> mInertiaTaps;  // tap 0 has friction 0; the rest ascend
};
