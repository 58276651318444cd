#pragma once
// What script values, targets and conditions ask of the subsystems above the
// entity library: the application's player and world, the collision and
// physics components, and the gameplay components (tags, allegiance, facing,
// spawning, AI, random generators). Each is a plain function pointer that the
// owning library installs at start-up; a null entry answers as a missing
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

struct NScriptServices
{
    // ---- Application ----
    NHandle (*playerHandle)() = nullptr;
    NHandle (*secondPlayerHandle)() = nullptr; // asked only when the first player is missing
    NHandle (*worldHandle)() = nullptr;
    // Seconds of fixed game steps run so far (the positional sounds' clock).
    float (*fixedGameTime)() = nullptr;

    // ---- Collision and physics ----
    // The current position of the entity's spatial component.
    bool (*spatialPosition)(NEntity* entity, Vec3& out) = nullptr;
    // Sweeps the entity's collision primitive of that name (the empty name:
    // its active primitive) from start to end against every primitive of the
    // collision manager that passes the filter flags and group mask. False,
    // out untouched, when the entity has no collision component or no such
    // primitive.
    bool (*sweepPrimitive)(NEntity* entity, NHashedString primitive, const Vec3& start, const Vec3& end,
                           uint32_t filterFlags, uint32_t groupMask, NScriptSweep& out) = nullptr;
    // The physics component's current movement speed.
    bool (*movementSpeed)(NEntity* entity, float& out) = nullptr;
    // True when the entity has a physics component whose physics is not suppressed.
    bool (*canMove)(NEntity* entity) = nullptr;
    // True when the entity has a physics component that stands on the ground.
    bool (*isGrounded)(NEntity* entity) = nullptr;

    // ---- Gameplay components ----
    // The facing component's facing vector.
    bool (*facingVector)(NEntity* entity, Vec3& out) = nullptr;
    // The allegiance component's value.
    bool (*allegiance)(NEntity* entity, int32_t& out) = nullptr;
    // The allegiance relation of two values: whether a is hostile toward b.
    bool (*isHostile)(int32_t a, int32_t b) = nullptr;
    // The allegiance value an allegiance word names.
    int32_t (*parseAllegiance)(NHashedString word) = nullptr;
    // True when the entity has a tag component whose list holds the tag.
    bool (*hasTag)(NEntity* entity, NHashedString tag) = nullptr;
    // True when the entity has a spawn component with room for count more
    // spawns right now.
    bool (*canSpawn)(NEntity* entity, int32_t count) = nullptr;
    // True when the entity has an AI component that faces the player.
    bool (*isFacingPlayer)(NEntity* entity) = nullptr;
    // The random-number component's generator of that name, made when
    // missing; null when the entity has no such component.
    NMersenneTwister* (*randomGenerator)(NEntity* entity, NHashedString name) = nullptr;
};

// The process-wide table; libraries fill their entries during start-up.
NScriptServices& GetScriptServices();
