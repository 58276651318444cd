/*
 * Drives the player's ball in two halves of a fixed step: CalcUpdate turns the camera and hands
 * the physics component a movement request, then CommitUpdate lets the camera, the spin and the
 * sound follow the ball and applies a queued relocation. The camera links the steps, since the
 * field of view and direction one step leaves shape the turn rate and movement directions of the
 * next. Height and velocity are smoothed in members, so the view and the shake lag behind the
 * ball.
 */
#include "game/BrackwinPlayerControllerComponent.h"

#include "app/EngineSettings.h"
#include "app/NAppFrame.h"
#include "audio/NAudioMgr.h"
#include "components/NCamera.h"
#include "core/MathUtil.h"
#include "core/NLog.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "game/BrackwinApp.h"
#include "game/CapsuleToyControllerComponent.h"
#include "physics/NGameplayControls.h"
#include "physics/NPhysicsComponent.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kPitchLimitUp = 15.0f * kDegToRad;
constexpr float kPitchLimitDown = 80.0f * kDegToRad;
constexpr float kFocusHeight = 1.125f;   // above the smoothed height
constexpr float kFocusLead = 0.2f;       // seconds of smoothed velocity ahead
constexpr float kHeightSmoothing = 6.0f;
constexpr float kVelocitySmoothing = 2.0f;
constexpr float kShakeSpeed = 30.0f;
// Shake strength at which the rolling sound is at full volume, reached at a smoothed speed of
// about 25.2.
constexpr float kFullRollingShake = 0.5f;

// The player's class lives with the player entity; its id is all the
// controller needs.
bool IsBrackwinPlayer(NEntity* entity)
{
    static const NHashedString id = NHashedString::FromText("BrackwinPlayer");
    return entity != nullptr && entity->IsA(id);
}

// Eases 0 to 1 with flat ends: 0.25 gives 0.15625. Callers clamp first, because the cubic runs off
// outside that range (2 gives -4).
float SmoothStep3(float x)
{
    return 3.0f * x * x - 2.0f * x * x * x;
}

NCamera* GameCamera()
{
    NAppFrame* app = NAppFrame::Get();
    return app != nullptr ? app->GetCamera() : nullptr;
}
} // namespace

NHashedString BrackwinPlayerControllerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("BrackwinPlayerController");
    return id;
}

// Scales the turn rate by the tangent of half the field of view, so a narrower view turns slower.
// Dividing by the wider of setting and default keeps the factor at 1 or below. With both at 65
// degrees and the camera at 35, it is 0.315 / 0.637, about 2.33 radians per second.
float BrackwinPlayerControllerComponent::TurnRate(float fovSetting, float fovDefault, float cameraFov)
{
    const float k = std::tan(std::max(fovSetting, fovDefault) * kDegToRad / 2.0f);
    return std::min(std::tan(fovSetting * kDegToRad / 2.0f) / k, std::tan(cameraFov * kDegToRad / 2.0f) / k) *
           kTurnRate;
}

float BrackwinPlayerControllerComponent::CameraDistance(float elevation)
{
    const float t = Clamp01((elevation - 10.0f * kDegToRad) / ((45.0f - 10.0f) * kDegToRad));
    return kMinCameraDistance + (kMaxCameraDistance - kMinCameraDistance) * SmoothStep3(t);
}

// Falls from 65 degrees at 10 below the horizon to 35 at 20 above it; an elevation of 5 gives 50.
float BrackwinPlayerControllerComponent::CameraFov(float elevation)
{
    const float t = Clamp01((elevation + 10.0f * kDegToRad) / ((20.0f + 10.0f) * kDegToRad));
    return kWideFov - (kWideFov - kNarrowFov) * SmoothStep3(t);
}

// The fourth power keeps slow rolling nearly still: 15 gives 0.0625, 30 gives 1. It has no upper
// limit, so 60 gives 16.
float BrackwinPlayerControllerComponent::ShakeForSpeed(float speed)
{
    return std::pow(speed / kShakeSpeed, 4.0f);
}

// Two cross products flatten the view onto the plane across the camera's basis up, so looking down
// does not shorten the request. A view parallel to that up would leave no left direction.
Vec3 BrackwinPlayerControllerComponent::MoveRequest(const NCamera& camera, float forward, float side)
{
    const Vec3 up = camera.GetBasisUp();
    Vec3 flatLeft;
    Vec3Normalize(Vec3Cross(up, camera.mForward), flatLeft);
    Vec3 flatForward;
    Vec3Normalize(Vec3Cross(flatLeft, up), flatForward);
    Vec3 move = flatForward * forward + flatLeft * side;
    // Diagonals move no faster than straight lines.
    if (Vec3LengthSq(move) > 1.0f)
        Vec3Normalize(move, move);
    return move;
}

// Only stores the target; CommitUpdate writes it after the step's movement, which could otherwise
// overwrite it.
void BrackwinPlayerControllerComponent::QueueRelocation(const Vec3& position, const Vec3& velocity)
{
    mPendingRelocation.mPosition = position;
    mPendingRelocation.mVelocity = velocity;
    mRelocationPending = true;
}

void BrackwinPlayerControllerComponent::CalcUpdate(float dt, uint8_t mask)
{
    if (!(mask & kFixedStepGroup))
        return;
    WriteLogLine("Gameplay CalcUpdate");
    NEntity* owner = GetOwner();
    NPhysicsComponent* physics = owner != nullptr ? GetComponent<NPhysicsComponent>(owner) : nullptr;
    NCamera* camera = GameCamera();
    if (physics == nullptr || camera == nullptr || !IsBrackwinPlayer(owner))
        return;

    // Opposite controls held together cancel to 0.
    const NGameplayControls& c = NGameplayControls::Get();
    const float forward = GetControlValue(c.group, c.forward) - GetControlValue(c.group, c.backward);
    const float side = GetControlValue(c.group, c.left) - GetControlValue(c.group, c.right);
    const float yaw = GetControlValue(c.group, c.yawLeft) - GetControlValue(c.group, c.yawRight);
    const float pitch = GetControlValue(c.group, c.pitchUp) - GetControlValue(c.group, c.pitchDown);

    // Zoomed in below the setting, the view turns slower so aiming stays steady.
    const float turn = TurnRate(EngineSettings::kFOV.Get(), NAppFrame::Get()->GetDefaultFOV(),
                                camera->mFieldOfView * kRadToDeg);
    // The camera turns before the request is built, so the ball moves along this step's view.
    // Pitch runs at half the yaw rate.
    camera->Yaw(turn * dt * yaw);
    camera->Pitch(turn * 0.5f * dt * pitch);

    const Vec3 move = MoveRequest(*camera, forward, side);
    const bool pressed = IsControlPressed(c.group, c.jump);
    const bool held = IsControlHeld(c.group, c.jump);
    physics->UpdateJumpHold(held);
    physics->ApplyMovementControl(move, pressed, held, dt);
    physics->ApplyMoveInput(move, pressed);
}

// The relocation comes last, so the camera still follows the place the ball rolled to and sees the
// new one only in the next step. When BeginCommitUpdate refuses, a queued relocation stays
// pending.
void BrackwinPlayerControllerComponent::CommitUpdate(float dt, uint8_t mask)
{
    NPhysicsComponent* physics = nullptr;
    NSpatialComponent* spatial = nullptr;
    if (!BeginCommitUpdate(*this, dt, mask, &IsBrackwinPlayer, physics, spatial))
        return;

    if (NCamera* camera = GameCamera())
        FollowWithCamera(*camera, *spatial, physics->bGrounded, dt);

    ApplyRollingSpin(*spatial);

    if (mRelocationPending)
    {
        spatial->GetCurrent().mPosition = mPendingRelocation.mPosition;
        spatial->GetCurrent().mVelocity = mPendingRelocation.mVelocity;
        spatial->SnapToCurrent();
        mRelocationPending = false;
        physics->ClearGrounded();
        // The ball's sideways motion comes from its momentum (in shares of
        // the movement speed), which would otherwise keep the pocket's
        // stillness and drop it straight back in.
        physics->ZeroInertia();
        // A velocity of 10 at a movement speed of 20 becomes an inertia of 0.5. The check avoids a
        // division by zero, and the upward part stays in mVelocity alone.
        if (physics->MOVEMENT_SPEED > 0.0f)
            physics->AddInertia(Vec3(mPendingRelocation.mVelocity.x, mPendingRelocation.mVelocity.y, 0.0f) * (1.0f / physics->MOVEMENT_SPEED));
    }
}

// The target height changes only on the ground, so a jump does not lift the camera. The focus
// leads the ball: a smoothed speed of 15 puts it 3 units ahead.
void BrackwinPlayerControllerComponent::FollowWithCamera(NCamera& camera, NSpatialComponent& spatial, bool grounded,
                                                         float dt)
{
    const Vec3 position = spatial.GetCurrent().mPosition;
    // A ball down a pocket does not pull the camera after it.
    if (grounded && position.z >= 0.0f)
        mTargetHeight = position.z;
    mSmoothedHeight += ExpSmoothingFactor(kHeightSmoothing, dt) * (mTargetHeight - mSmoothedHeight);
    const Vec3& velocity = spatial.GetCurrent().mVelocity;
    mVelocity = Vec2(velocity.x, velocity.y);
    mSmoothedVelocity += (mVelocity - mSmoothedVelocity) * ExpSmoothingFactor(kVelocitySmoothing, dt);

    Vec3 focus(position.x + kFocusLead * mSmoothedVelocity.x, position.y + kFocusLead * mSmoothedVelocity.y,
               mSmoothedHeight + kFocusHeight);
    // The clamp keeps a rounding error in mForward.z from making acos return NaN. A z of 0.5 gives
    // 30 degrees.
    const float elevation = kPi / 2.0f - std::acos(Clamp(camera.mForward.z, -1.0f, 1.0f));
    camera.mPitchLimitUp = kPitchLimitUp;
    camera.mPitchLimitDown = kPitchLimitDown;
    const float distance = CameraDistance(elevation);
    camera.SetFieldOfView(CameraFov(elevation));
    // Looking up, the camera rises with its view instead of sinking below the focus.
    if (camera.mForward.z > 0.0f)
        focus.z += distance * camera.mForward.z;
    // At distance 12 and mForward.z 0.1 the focus was raised by 1.2, so the camera ends exactly at
    // the focus's former height.
    camera.mPosition = focus - camera.mForward * distance;
    camera.MarkDirty();

    BrackwinApp* app = BrackwinApp::GetInstance();
    if (app == nullptr)
        return;
    app->mShakeAmount = ShakeForSpeed(Vec2Length(mSmoothedVelocity));
    if (app->GetRollingVoice() != 0)
        NAudioMgr::GetInstance()->SetVoiceVolume(app->GetRollingVoice(), Clamp01(app->mShakeAmount / kFullRollingShake),
                                                 dt);
}
