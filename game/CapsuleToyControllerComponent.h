#pragma once
// The controller of a capsule toy, which nobody steers: in the fixed step it
// gives the physics component an empty movement request, drags the toy's
// horizontal motion (0.25 of its velocity per second) and spins the capsule
// by the distance it rolled, as a ball of diameter 2.25 turns.
//
// Short name "CapsuleToyController"; saves nothing. Acts in tick group 2
// only, and only on an owner of the class "CapsuleToy" with physics and
// spatial components. Main thread only.

#include "physics/NPlayerControllerComponent.h"

class NSpatialComponent;

// The rolling of a ball of diameter 2.25: once round per 7.0685837 units.
inline constexpr float kBallCircumference = 7.0685837f;

// Turns the current rotation about the horizontal axis across the step's
// horizontal motion, in world space, by the angle a ball rolling that far turns.
void ApplyRollingSpin(NSpatialComponent& spatial);

class CapsuleToyControllerComponent
    : public NRTTIClass<NPlayerControllerComponent, "CapsuleToyControllerComponent">
{
public:
    NHashedString GetComponentName() const override;

    void Tick(float dt, uint8_t mask) override;
    void LateTick(float dt, uint8_t mask) override;
};
