#pragma once
// Where the gameplay components meet the movement library: an entity's body
// as its spatial component keeps it (the current, previous and render
// states), its facing, and the physics component's values they read. Every
// component of this folder reaches those through these calls only, so they
// depend on the movement library's classes in this one place.
//
// The movement library answers through NBodyServices, a table of plain
// functions it installs at start-up (tests install stand-ins). Each call
// answers false (out untouched) when its entry is missing or the entity
// lacks the component. Main thread only.

#include "core/NMatrix.h"
#include "core/NQuat.h"
#include "core/NVector.h"

#include <cstdint>

class NEntity;

struct NBodyState
{
    Vec3 Position;
    Quat Rotation;
    Vec3 Scale{1.0f, 1.0f, 1.0f};
    Vec3 Velocity;
};

enum class NBodyStateKind
{
    kCurrent,  // after the last fixed step
    kPrevious, // before it
    kRender,   // interpolated for drawing
};

struct NBodyServices
{
    bool (*getState)(NEntity* entity, NBodyStateKind kind, NBodyState& out) = nullptr;
    bool (*setPosition)(NEntity* entity, const Vec3& position) = nullptr;
    bool (*setVelocity)(NEntity* entity, const Vec3& velocity) = nullptr;
    bool (*snap)(NEntity* entity) = nullptr;
    bool (*snappedWorldMatrix)(NEntity* entity, float anchorX, float anchorY, NMatrix& out) = nullptr;
    bool (*getFacing)(NEntity* entity, int32_t& out) = nullptr;
    bool (*setFacing)(NEntity* entity, int32_t facing) = nullptr;
    bool (*mirrorScale)(NEntity* entity, Vec3& out) = nullptr;
    bool (*spriteMirrored)(NEntity* entity) = nullptr;
    bool (*canonJumpUp)(NEntity* entity, float& out) = nullptr;
    bool (*setAttachOffset)(NEntity* entity, const Vec3& offset) = nullptr;
};

NBodyServices& GetBodyServices();

// Without a state entry the current position comes from the script
// services' spatial position, the rest of the state at rest.
bool GetBodyState(NEntity* entity, NBodyStateKind kind, NBodyState& out);
bool SetBodyPosition(NEntity* entity, const Vec3& position);
bool SetBodyVelocity(NEntity* entity, const Vec3& velocity);
// The current state over the previous and both render states.
bool SnapBody(NEntity* entity);
// The render state's world matrix with x and y snapped to whole units that
// keep the anchors' fractional parts.
bool GetSnappedWorldMatrix(NEntity* entity, float anchorX, float anchorY, NMatrix& out);

// The facing component: 1 faces -x, 2 faces +x.
bool GetFacing(NEntity* entity, int32_t& out);
bool SetFacing(NEntity* entity, int32_t facing);
bool GetFacingVector(NEntity* entity, Vec3& out);
// Per axis +1 or -1: -1 on x where the drawn sprite is mirrored.
bool GetMirrorScale(NEntity* entity, Vec3& out);
// True when the facing mirrors the sprite; false without a facing component.
bool IsSpriteMirrored(NEntity* entity);

// The physics component's canonical launch speed of a jump.
bool GetCanonJumpUp(NEntity* entity, float& out);

// The world bounds of the entity's active collision primitive swept from
// position to position: min x, max x, min y, max y. False without one.
bool GetPrimitiveWorldBounds(NEntity* entity, const Vec3& position, float out[4]);

// The basing component's offset above its base while hard attached.
bool SetBodyAttachOffset(NEntity* entity, const Vec3& offset);
// The physics component's switch; the verb services' entry when installed.
bool SetPhysicsDisabled(NEntity* entity, bool disabled);
