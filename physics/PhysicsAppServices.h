#pragma once
// What the collision and physics components ask of the application and of
// the input library above them: the fixed-step game time (jump timing), the
// interpolation fraction of the current frame (render states), whether a menu
// blocks the game, and the control registry's queries that the engine's
// player controller answers from. The program installs one object at
// start-up (programs/common/EngineServices.cpp) and checks it is there; until
// then (a library test that installs none) the readers answer 0, false or no
// time, so a controller reads no input.
//
// Main thread only.

#include "core/NHashedString.h"
#include "core/NServiceSlot.h"

class NPhysicsAppServices
{
public:
    // Seconds of game time advanced by the fixed steps so far.
    virtual float FixedTime() = 0;
    // After the frame's fixed steps: the share of a step left in the
    // accumulator (1 when the frame ran without fixed steps).
    virtual float InterpolationFraction() = 0;
    virtual bool IsMenuBlocking() = 0;

    // The control registry: value, and the threshold crossings of the
    // current against the previous value.
    virtual float ControlValue(NHashedString group, NHashedString control) = 0;
    virtual bool ControlPressed(NHashedString group, NHashedString control, float threshold) = 0;
    virtual bool ControlReleased(NHashedString group, NHashedString control, float threshold) = 0;
    virtual bool ControlHeld(NHashedString group, NHashedString control, float threshold) = 0;
    virtual bool ControlUp(NHashedString group, NHashedString control, float threshold) = 0;
    virtual bool ControlPressedRepeat(NHashedString group, NHashedString control) = 0;

protected:
    ~NPhysicsAppServices() = default;
};

// The process-wide object; null until installed.
inline NPhysicsAppServices* GetPhysicsAppServices() { return NServiceSlot<NPhysicsAppServices>::Get(); }
inline void SetPhysicsAppServices(NPhysicsAppServices* services) { NServiceSlot<NPhysicsAppServices>::Set(services); }

// The readers with their defaults.
float PhysicsFixedTime();
float PhysicsInterpolationFraction();
