#pragma once
// The controller of a capsule toy, which nobody steers: in the fixed step it
// gives the physics component an empty movement request, drags the toy's
// horizontal motion (0.25 of its velocity per second) and spins the capsule
// by the distance it rolled, as a ball of diameter 2.25 turns.
//
// Short name "CapsuleToyController"; saves nothing. Acts in kFixedStepGroup
// only, and only on an owner of the class "CapsuleToy" with physics and
// spatial components. Main thread only.

#include "physics/NPlayerControllerComponent.h"

class NEntity;
class NPhysicsComponent;
class NSpatialComponent;

// The rolling of a ball of diameter 2.25: once round per 7.0685837 units.
inline constexpr float kBallCircumference = 7.0685837f;

// Turns the current rotation about the horizontal axis across the step's
// horizontal motion, in world space, by the angle a ball rolling that far turns.
void ApplyRollingSpin(NSpatialComponent& spatial);

// How the game's controllers begin their commit of the fixed step (LateTick):
// in kFixedStepGroup only, "Gameplay CommitUpdate" is logged; then, for an owner
// that isOwnerClass accepts and that has physics and spatial components, the
// player controller's physics step runs and both components are given back.
// False when there is nothing more to do.
bool BeginCommitUpdate(NPlayerControllerComponent& controller, float dt, uint8_t mask,
                       bool (*isOwnerClass)(NEntity*), NPhysicsComponent*& physics, NSpatialComponent*& spatial);

class CapsuleToyControllerComponent
    : public NRTTIClass<NPlayerControllerComponent, "CapsuleToyControllerComponent">
{
public:
    NHashedString GetComponentName() const override;

    void Tick(float dt, uint8_t mask) override;
    void LateTick(float dt, uint8_t mask) override;
};
