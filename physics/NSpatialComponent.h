#pragma once
// Where an entity is and how it moves. The component keeps four states of
// position, rotation, scale, velocity and acceleration: the previous fixed
// step's, the current one (what movement, collision and scripts read and
// write), and two render states interpolated between them for drawing.
//
// Once per fixed step its driver (the physics component's step, or game code)
// calls UpdateMotion, which integrates the current state and moves the entity
// by sweeping its collision component's active primitive through the world:
// contacts fire touch events, may mount riders, become landings and wall hits
// of the physics component, bend the velocity by the primitive's response and
// record pushes; then the pushes are applied and the riders carried. A base or
// pusher's displacement of this entity stays inside the interpolated motion.
//
// It is the transform source of its entity's collision primitives and
// announces every change of its current state to the collision manager: its
// own moves do, and so does every call of the writable GetCurrent and of
// SnapToCurrent, so a caller that changes the current state writes through
// that reference before the next collision query. Short name
// "Spatial": saves position, velocity, acceleration and scale. Ticks in
// kFixedAndLateGroups at priority 0; only the late update does work (render
// state). Main thread only.

#include "core/NArray.h"
#include "core/NDelegateList.h"
#include "core/NMatrix.h"
#include "core/NQuat.h"
#include "core/NTickMgr.h"
#include "core/NVector.h"
#include "entity/NSerialComponent.h"
#include "physics/NTransformSource.h"

struct NCollisionHit;

// One state, copied as a whole.
struct NSpatialState
{
    Vec3 mPosition;
    Quat mRotation;                 // w first
    Vec3 mScale{1.0f, 1.0f, 1.0f};
    Vec3 mVelocity;                 // units per second
    Vec3 mAcceleration;             // units per second squared
};

class NSpatialComponent : public NRTTIClass<NSerialComponent, "NSpatialComponent">,
                          public NTransformSource,
                          public NTickable
{
public:
    // (owner entity, hit record) once per contact of every move.
    using HitHandlers = NDelegateList<void(NEntity*, const NCollisionHit&)>;

    NSpatialComponent();

    void Load(const NDefNode& block, NArray<NString>& strings, bool fromSave) override;
    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    // ---- Transform source ----
    void GetPosition(Vec3& out) const override { out = mCurrent.mPosition; }
    void GetRotation(Quat& out, int32_t /*flag*/) const override { out = mCurrent.mRotation; }
    void GetScale(Vec3& out) const override { out = mCurrent.mScale; }
    NRTTIBase* GetOwner() const override { return const_cast<NSpatialComponent*>(this); }
    bool AnnouncesChanges() const override { return true; }
    // Both forward to the entity's physics component.
    void AdjustHit(NCollisionHit& hit) override;
    void GetSlideBlend(float& horizontal, float& vertical, const NCollisionHit& hit, int32_t flag) override;

    // ---- Ticks ----
    void Tick(float /*dt*/, uint8_t /*mask*/) override {}
    // In the late update: the render state at the frame's interpolation fraction.
    void LateTick(float dt, uint8_t mask) override;

    // ---- Motion ----
    // Integrates one step of dt seconds and moves the entity (see the top).
    // A state that stops being finite is not moved: velocity and acceleration
    // are zeroed instead, so no NaN reaches the collision queries.
    void UpdateMotion(float dt);
    // Sweeps the active primitive from start to end and resolves what it met;
    // without a collision component the position stays, without an active
    // primitive it becomes end.
    void Move(const Vec3& start, const Vec3& end, float dt);
    // A displacement a base or pusher gave this entity during the step.
    void AddExternalDisplacement(const Vec3& displacement) { mExternalDisplacements.Add(displacement); }
    // The current state over the previous and render states: no interpolation
    // after a teleport.
    void SnapToCurrent();
    // Velocity and acceleration 0, then SnapToCurrent.
    void ZeroMovement();

    // ---- Drawing ----
    // mPrevRender = mRender, then mRender between previous and current by fraction.
    void UpdateRenderState(float fraction);
    // Scale, then rotation, then translation of the render state.
    NMatrix GetWorldMatrix() const;
    // The same with x and y of the render position snapped to whole units
    // that keep the anchors' fractional parts.
    NMatrix GetSnappedWorldMatrix(float anchorX, float anchorY) const;

    // The entity (NComponent's owner; GetOwner answers for the transform source).
    NEntity* GetEntity() const { return NComponent::GetOwner(); }
    NSpatialState& GetPrevious() { return mPrevious; }
    // The current state, to change: announced as changed.
    NSpatialState& GetCurrent()
    {
        AnnounceChange();
        return mCurrent;
    }
    const NSpatialState& GetCurrent() const { return mCurrent; }
    NSpatialState& GetPrevRender() { return mPrevRender; }
    NSpatialState& GetRender() { return mRender; }
    const NSpatialState& GetRender() const { return mRender; }
    HitHandlers& GetHitHandlers() { return mHitHandlers; }

private:
    // The velocity response of one blocking contact; returns the response
    // applied (roll resolves to slide or bounce).
    int32_t RespondToHit(const NCollisionHit& hit, int32_t response, float dt);
    // Re-sweeps along the crease of two earlier contacts when sliding on the ground.
    void ResolveCrease(const NArray<NCollisionHit>& hits, const Vec3& start);
    // Moves another entity's spatial component by offset and records it there.
    static void Displace(NSpatialComponent* target, const Vec3& offset, float dt);

    NSpatialState mPrevious;   // at the start of the current fixed step
    NSpatialState mCurrent;    // at the end of the last fixed step
    NSpatialState mPrevRender; // of the previous late update
    NSpatialState mRender;     // interpolated for drawing
    HitHandlers mHitHandlers;  // the game's impact sounds
    NArray<Vec3> mExternalDisplacements; // given by a base or pusher this step
    bool mReportedNonFinite = false;     // logged once
};
