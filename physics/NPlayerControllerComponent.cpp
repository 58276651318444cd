/*
 * Turns the gameplay controls into calls on the physics component of the same owner. The queries
 * share one gate: without app services or while a menu blocks, they answer zero or false. Tick
 * samples the controls and hands request and jump state on; LateTick then moves the entity, so
 * both must run in each fixed step, in that order. No input is stored here between ticks.
 */
#include "physics/NPlayerControllerComponent.h"

#include "entity/ComponentAccess.h"
#include "physics/NGameplayControls.h"
#include "physics/NPhysicsComponent.h"
#include "physics/PhysicsAppServices.h"

NPlayerControllerComponent::NPlayerControllerComponent() : NTickable(kFixedAndLateGroups)
{
}

NHashedString NPlayerControllerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("PlayerController");
    return id;
}

void NPlayerControllerComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

// Answers false when there are no services, so callers need their own null test besides this one.
bool NPlayerControllerComponent::IsInputBlocked()
{
    NPhysicsAppServices* services = GetPhysicsAppServices();
    return services != nullptr && services->IsMenuBlocking();
}

// Without the input library's services every query reads no input.
float NPlayerControllerComponent::GetControlValue(NHashedString group, NHashedString control)
{
    NPhysicsAppServices* services = GetPhysicsAppServices();
    return services != nullptr && !IsInputBlocked() ? services->ControlValue(group, control) : 0.0f;
}

bool NPlayerControllerComponent::IsControlPressed(NHashedString group, NHashedString control)
{
    NPhysicsAppServices* services = GetPhysicsAppServices();
    return services != nullptr && !IsInputBlocked() && services->ControlPressed(group, control, kDownThreshold);
}

bool NPlayerControllerComponent::IsControlReleased(NHashedString group, NHashedString control)
{
    NPhysicsAppServices* services = GetPhysicsAppServices();
    return services != nullptr && !IsInputBlocked() && services->ControlReleased(group, control, kDownThreshold);
}

bool NPlayerControllerComponent::IsControlHeld(NHashedString group, NHashedString control)
{
    NPhysicsAppServices* services = GetPhysicsAppServices();
    return services != nullptr && !IsInputBlocked() && services->ControlHeld(group, control, kDownThreshold);
}

// While input is blocked this is false just as IsControlHeld is, so neither may be taken as the
// negation of the other.
bool NPlayerControllerComponent::IsControlUp(NHashedString group, NHashedString control)
{
    NPhysicsAppServices* services = GetPhysicsAppServices();
    return services != nullptr && !IsInputBlocked() && services->ControlUp(group, control, kDownThreshold);
}

bool NPlayerControllerComponent::IsControlPressedRepeat(NHashedString group, NHashedString control)
{
    NPhysicsAppServices* services = GetPhysicsAppServices();
    return services != nullptr && !IsInputBlocked() && services->ControlPressedRepeat(group, control);
}

Vec3 NPlayerControllerComponent::ReadMoveRequest()
{
    const NGameplayControls& c = NGameplayControls::Get();
    // Opposite controls cancel: right 1 and left 1 give x 0.
    Vec3 move(GetControlValue(c.group, c.right) - GetControlValue(c.group, c.left),
              GetControlValue(c.group, c.forward) - GetControlValue(c.group, c.backward), 0.0f);
    // Only requests that are too long are shortened. Full forward and right, (1, 1), becomes about
    // (0.71, 0.71), while a half-tilted stick of (0.3, 0.4) keeps its length of 0.5.
    if (Vec3LengthSq(move) > 1.0f)
        Vec3Normalize(move, move);
    return move;
}

NPhysicsComponent* NPlayerControllerComponent::GetPhysics() const
{
    return GetOwner() != nullptr ? GetComponent<NPhysicsComponent>(GetOwner()) : nullptr;
}

void NPlayerControllerComponent::Tick(float dt, uint8_t mask)
{
    NPhysicsComponent* physics = GetPhysics();
    // Both phases test the same group bit, so a late-group call neither reads input nor moves
    // anything.
    if (!(mask & kFixedStepGroup) || physics == nullptr)
        return;
    const NGameplayControls& c = NGameplayControls::Get();
    const Vec3 move = ReadMoveRequest();
    const bool pressed = IsControlPressed(c.group, c.jump);
    const bool held = IsControlHeld(c.group, c.jump);
    // The hold state is passed on before the movement control, which receives the same sample of
    // the button.
    physics->UpdateJumpHold(held);
    physics->ApplyMovementControl(move, pressed, held, dt);
    physics->ApplyMoveInput(move, pressed);
}

void NPlayerControllerComponent::LateTick(float dt, uint8_t mask)
{
    NPhysicsComponent* physics = GetPhysics();
    if (!(mask & kFixedStepGroup) || physics == nullptr)
        return;
    // The steering force goes in ahead of the motion step; the terminal velocity is applied to
    // what the step leaves.
    physics->ApplyWallJumpForce(dt);
    physics->StepMotion(dt);
    physics->ApplyTerminalVelocity();
    physics->TickTimers(dt);
}
