#pragma once
// What script values, targets and conditions ask of the subsystems above the
// entity library: the application's player and world, the collision and
// physics components, and the gameplay components (tags, allegiance, facing,
// spawning, AI, random generators), one interface for each part of the
// engine that answers. The program installs every one at start-up
// (programs/common/EngineServices.cpp) and checks it is there. An interface
// left out (a library test that installs none) answers as a missing
// component or a missing entity does (no entity, false, out untouched), so a
// script that needs it does nothing, exactly as it would for an entity that
// lacks the component.
//
// The entity arguments are never null. Main thread only.

#include "core/NHandle.h"
#include "core/NHashedString.h"
#include "core/NVector.h"

#include <cstdint>

class NEntity;
class NMersenneTwister;

// The outcome of a sweep of a collision primitive along a straight path.
struct NScriptSweep
{
    bool clear = true;   // nothing blocked the path
    NHandle firstHit;    // the object of the first hit record (the nearest)
    float fraction = 1.0f; // of the path, 0..1, at which the first hit happened
};

class NAppScriptServices
{
public:
    virtual NHandle PlayerHandle() = 0;
    virtual NHandle SecondPlayerHandle() = 0; // asked only when the first player is missing
    virtual NHandle WorldHandle() = 0;
    // Seconds of fixed game steps run so far (the positional sounds' clock).
    virtual float FixedGameTime() = 0;

protected:
    ~NAppScriptServices() = default;
};

// The collision, spatial and physics components.
class NPhysicsScriptServices
{
public:
    // The current position of the entity's spatial component.
    virtual bool SpatialPosition(NEntity* entity, Vec3& out) = 0;
    // Sweeps the entity's collision primitive of that name (the empty name:
    // its active primitive) from start to end against every primitive of the
    // collision manager that passes the filter flags and group mask. False,
    // out untouched, when the entity has no collision component or no such
    // primitive.
    virtual bool SweepPrimitive(NEntity* entity, NHashedString primitive, const Vec3& start, const Vec3& end,
                                uint32_t filterFlags, uint32_t groupMask, NScriptSweep& out) = 0;
    // The physics component's current movement speed.
    virtual bool MovementSpeed(NEntity* entity, float& out) = 0;
    // True when the entity has a physics component whose physics is not suppressed.
    virtual bool CanMove(NEntity* entity) = 0;
    // True when the entity has a physics component that stands on the ground.
    virtual bool IsGrounded(NEntity* entity) = 0;

protected:
    ~NPhysicsScriptServices() = default;
};

class NContactScriptServices
{
public:
    // The facing component's facing vector.
    virtual bool FacingVector(NEntity* entity, Vec3& out) = 0;

protected:
    ~NContactScriptServices() = default;
};

class NGameplayScriptServices
{
public:
    // The allegiance component's value.
    virtual bool Allegiance(NEntity* entity, int32_t& out) = 0;
    // The allegiance relation of two values: whether a is hostile toward b.
    virtual bool IsHostile(int32_t a, int32_t b) = 0;
    // The allegiance value an allegiance word names.
    virtual int32_t ParseAllegiance(NHashedString word) = 0;
    // True when the entity has a tag component whose list holds the tag.
    virtual bool HasTag(NEntity* entity, NHashedString tag) = 0;
    // True when the entity has a spawn component with room for count more
    // spawns right now.
    virtual bool CanSpawn(NEntity* entity, int32_t count) = 0;
    // True when the entity has an AI component that faces the player.
    virtual bool IsFacingPlayer(NEntity* entity) = 0;
    // The random-number component's generator of that name, made when
    // missing; null when the entity has no such component.
    virtual NMersenneTwister* RandomGenerator(NEntity* entity, NHashedString name) = 0;

protected:
    ~NGameplayScriptServices() = default;
};

// The interfaces together; the holder owns none of them.
struct NScriptServices
{
    NAppScriptServices* app = nullptr;
    NPhysicsScriptServices* physics = nullptr;
    NContactScriptServices* contact = nullptr;
    NGameplayScriptServices* gameplay = nullptr;
};

// The process-wide holder, filled by the program at start-up.
NScriptServices& GetScriptServices();
