#pragma once
// The controller of the player's entity: it answers the input queries from
// the control registry (threshold 0.5 for pressed, released, held and up) and
// answers no input at all while a menu blocks the game.
//
// It also drives its entity's physics component in the fixed step, in the
// two phases every moving entity follows: its tick reads the "Gameplay"
// controls (MoveForward, MoveBackward, MoveLeft, MoveRight as a world-space
// request of length at most 1, Jump) and applies the jump hold, the movement
// control and the move input; its late tick runs the wall-jump steering, the
// motion step, the terminal velocity and the jump timers. The game's own
// controllers derive from it and replace both phases.
//
// Short name "PlayerController"; saves nothing. Ticks in kFixedAndLateGroups
// at priority 0, working in kFixedStepGroup only. Main thread only.

#include "core/NTickMgr.h"
#include "core/NVector.h"
#include "entity/NControllerComponent.h"

class NPhysicsComponent;

class NPlayerControllerComponent : public NRTTIClass<NControllerComponent, "NPlayerControllerComponent">,
                                   public NTickable
{
public:
    // The level at which an analogue control counts as down.
    static constexpr float kDownThreshold = 0.5f;

    NPlayerControllerComponent();

    NHashedString GetComponentName() const override;
    void Save(NDefNode& node, NArray<NString>& strings) override;

    float GetControlValue(NHashedString group, NHashedString control) override;
    bool IsControlPressed(NHashedString group, NHashedString control) override;
    bool IsControlReleased(NHashedString group, NHashedString control) override;
    bool IsControlHeld(NHashedString group, NHashedString control) override;
    bool IsControlUp(NHashedString group, NHashedString control) override;
    bool IsControlPressedRepeat(NHashedString group, NHashedString control) override;

    // The input phase of the fixed step.
    void Tick(float dt, uint8_t mask) override;
    // The motion phase of the fixed step.
    void LateTick(float dt, uint8_t mask) override;

    // The movement request of the "Gameplay" controls: x right, y forward.
    Vec3 ReadMoveRequest();

protected:
    // No input reaches the game while a menu blocks it.
    static bool IsInputBlocked();

private:
    NPhysicsComponent* GetPhysics() const;
};
