#pragma once
// Drives a physics component the way a body without input is driven (the
// game's capsule toys): the jump hold released, the bounce response, gravity
// with no move, then the motion phase, in the fixed-step group. For tests and
// benchmarks that need bodies moving without a controller component.

#include "core/NTickMgr.h"
#include "physics/NPhysicsComponent.h"

class BounceDriver : public NTickable
{
public:
    explicit BounceDriver(NPhysicsComponent* physics) : NTickable(2), mPhysics(physics) {}
    void Tick(float /*dt*/, uint8_t /*mask*/) override
    {
        mPhysics->UpdateJumpHold(false);
        mPhysics->UpdateBounceResponse();
        mPhysics->ApplyMoveInput(Vec3(), false);
    }
    void LateTick(float dt, uint8_t /*mask*/) override
    {
        mPhysics->ApplyWallJumpForce(dt);
        mPhysics->StepMotion(dt);
        mPhysics->ApplyTerminalVelocity();
        mPhysics->TickTimers(dt);
    }

private:
    NPhysicsComponent* mPhysics;
};
