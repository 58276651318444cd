#pragma once
// What the collision and physics components ask of the application and of
// the input library above them: the fixed-step game time (jump timing), the
// interpolation fraction of the current frame (render states), whether a menu
// blocks the game, and the control registry's queries that the player
// controller answers from. The program installs them at start-up; a null
// entry answers 0, false or no time, so a controller without an input library
// reads no input.
//
// Main thread only.

#include "core/NHashedString.h"

struct NPhysicsAppServices
{
    // Seconds of game time advanced by the fixed steps so far.
    float (*fixedTime)() = nullptr;
    // After the frame's fixed steps: the share of a step left in the
    // accumulator (1 when the frame ran without fixed steps).
    float (*interpolationFraction)() = nullptr;
    bool (*isMenuBlocking)() = nullptr;

    // The control registry: value, and the threshold crossings of the
    // current against the previous value.
    float (*controlValue)(NHashedString group, NHashedString control) = nullptr;
    bool (*controlPressed)(NHashedString group, NHashedString control, float threshold) = nullptr;
    bool (*controlReleased)(NHashedString group, NHashedString control, float threshold) = nullptr;
    bool (*controlHeld)(NHashedString group, NHashedString control, float threshold) = nullptr;
    bool (*controlUp)(NHashedString group, NHashedString control, float threshold) = nullptr;
    bool (*controlPressedRepeat)(NHashedString group, NHashedString control) = nullptr;
};

// The process-wide table.
NPhysicsAppServices& GetPhysicsAppServices();

// The entries read with their defaults.
float PhysicsFixedTime();
float PhysicsInterpolationFraction();
