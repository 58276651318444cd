#pragma once
// The controller of the player's ball. Its fixed-step tick (CalcUpdate) reads
// the "Gameplay" controls through the player controller's input queries (the
// control registry, nothing while a menu blocks the game), turns the game
// camera (slower as the view narrows) and hands the physics component a movement request along the camera's
// horizontal directions, at most of length 1, with the jump button. Its late
// tick (CommitUpdate), after every entity's request, moves the ball, carries
// the follow camera behind it (further and wider looking down, narrower
// looking up), sets the camera shake and the rolling sound from the ball's
// smoothed speed, spins the ball by the distance rolled and applies a queued
// relocation.
//
// Short name "BrackwinPlayerController"; saves nothing. Acts in
// kFixedStepGroup only, on an owner of the class "BrackwinPlayer". Main thread only.

#include "core/NArray.h"
#include "physics/NPlayerControllerComponent.h"
#include "physics/NSpatialComponent.h"

class NCamera;

class BrackwinPlayerControllerComponent
    : public NRTTIClass<NPlayerControllerComponent, "BrackwinPlayerControllerComponent">
{
public:
    static constexpr float kTurnRate = 4.712389f; // radians per second at full speed
    static constexpr float kMinCameraDistance = 12.0f;
    static constexpr float kMaxCameraDistance = 24.0f;
    static constexpr float kWideFov = 65.0f; // degrees, looking down
    static constexpr float kNarrowFov = 35.0f;

    NHashedString GetComponentName() const override;

    void Tick(float dt, uint8_t mask) override { CalcUpdate(dt, mask); }
    void LateTick(float dt, uint8_t mask) override { CommitUpdate(dt, mask); }
    void CalcUpdate(float dt, uint8_t mask);
    void CommitUpdate(float dt, uint8_t mask);

    // Puts the ball there at the end of the step; of several in one step the
    // last wins. Rotation and scale stay the ball's.
    void QueueRelocation(const Vec3& position, const Vec3& velocity);

    // Camera turn rate in radians per second for the "FOV" setting, its
    // default and the camera's field of view, all in degrees.
    static float TurnRate(float fovSetting, float fovDefault, float cameraFov);
    // Camera distance and field of view (degrees) for an elevation in radians
    // (positive looking up).
    static float CameraDistance(float elevation);
    static float CameraFov(float elevation);
    // The movement request for the forward and side axes (left positive)
    // along the camera's horizontal directions, at most of length 1.
    static Vec3 MoveRequest(const NCamera& camera, float forward, float side);
    // The strength of the camera shake for the smoothed horizontal speed.
    static float ShakeForSpeed(float speed);

    float GetSmoothedHeight() const { return mSmoothedHeight; }
    const Vec2& GetSmoothedVelocity() const { return mSmoothedVelocity; }

private:
    void FollowWithCamera(NCamera& camera, NSpatialComponent& spatial, bool grounded, float dt);

    float mTargetHeight = 0.0f;   // last height seen grounded at 0 or above
    float mSmoothedHeight = 0.0f; // the camera's following height
    Vec2 mVelocity;               // horizontal, this step
    Vec2 mSmoothedVelocity;
    NSpatialState mPendingRelocation; // the last one queued: the only one applied
    bool mRelocationPending = false;
};
