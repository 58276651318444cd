#pragma once
// One set of movement constants of the physics component: top speed, the
// heights of a jump series and its timing, gravity factors, frictions and
// what walls do to the inertia. Lengths are in world units (a block's "Units"
// scales them on load). Plain value: copies copy every field, the heights
// list by value.

#include "core/NArray.h"
#include "core/NVector.h"

struct NPhysicsConstants
{
    // Jump series and inertia banks read from data stop at these counts.
    static constexpr uint32_t kMaxJumpHeights = 64;

    float FootSpeed = 0.0f;              // top movement speed, units per second
    NArray<float> JumpHeights;           // one per jump of a series, in order
    float JumpTime = 0.0f;               // seconds from take-off to the first jump's apex
    float ShortJumpScalar = 1.0f;        // full-jump gravity / short-jump gravity
    float EffectsThreshold = 0.0f;       // share of the launch speed above which a landing is hard
    float MovingJumpDelta = 0.0f;        // extra jump height at full running speed
    float FastFallGravMult = 1.0f;       // gravity factor while falling
    float TermVelScalar = 1.0f;          // factor on the computed terminal velocity
    bool bHasGroundFriction = false;
    float GroundFriction = 0.0f;         // inertia filter friction on the ground
    bool bHasAirFriction = false;
    float AirFriction = 0.0f;            // inertia filter friction in the air; 0: no air control
    float MovementThreshold = -1.0f;     // carried and saved only
    bool bKillInertiaOnHitWall = true;   // a wall met on the ground stops the inertia
    bool bReflectInertiaOnHitWall = false; // ... or reflects (fast) or trims (slow) it
    float InertiaZeroingThreshold = 0.05f; // without input, slower taps stop dead
    float RollBounceSlideVelocityThreshold = 0.0f; // speed into a wall above which rolling bounces
    float RollBounceInertiaDampening = 1.0f;       // factor on reflected inertia
};

// One tap of the inertia filter bank: a filtered input direction and the
// friction with which it follows the input.
struct NInertiaTap
{
    Vec3 velocity;
    float friction = 0.0f;
};
