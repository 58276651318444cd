/*
 * Works a toy's fixed step in two halves: Tick sets up the movement request and drag, then
 * LateTick runs the base controller's step and turns the capsule by the distance covered. The spin
 * compares the previous and current positions, so it has to follow the base step.
 */
#include "game/CapsuleToyControllerComponent.h"

#include "core/MathUtil.h"
#include "core/NLog.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "physics/UpAxis.h"

namespace
{
constexpr float kHorizontalDrag = 0.25f; // per second

// The toy's class lives with the toys; its id is all the controller needs.
bool IsCapsuleToy(NEntity* entity)
{
    static const NHashedString id = NHashedString::FromText("CapsuleToy");
    return entity != nullptr && entity->IsA(id);
}
} // namespace

void ApplyRollingSpin(NSpatialComponent& spatial)
{
    Vec3 d = spatial.GetCurrent().mPosition - spatial.GetPrevious().mPosition;
    d.z = 0.0f;
    // Without horizontal travel the cross product below would be a zero vector, which gives no
    // axis to turn about.
    if (Vec3LengthSq(d) <= 0.0f)
        return;
    const Vec3 axis = Vec3Cross(gUpVector, d);
    // Distance as a share of one turn: 1.7671459 units is a quarter of the circumference, so the
    // angle is a quarter of kTwoPi.
    const float angle = Vec3Length(d) / kBallCircumference * kTwoPi;
    Quat& rotation = spatial.GetCurrent().mRotation;
    rotation = Quat::FromAxisAngle(axis, angle) * rotation;
}

bool BeginCommitUpdate(NPlayerControllerComponent& controller, float dt, uint8_t mask,
                       bool (*isOwnerClass)(NEntity*), NPhysicsComponent*& physics, NSpatialComponent*& spatial)
{
    if (!(mask & kFixedStepGroup))
        return false;
    WriteLogLine("Gameplay CommitUpdate");
    NEntity* owner = controller.GetOwner();
    physics = owner != nullptr ? GetComponent<NPhysicsComponent>(owner) : nullptr;
    spatial = owner != nullptr ? GetComponent<NSpatialComponent>(owner) : nullptr;
    // A null owner leaves both pointers null, so isOwnerClass is never called with one.
    if (physics == nullptr || spatial == nullptr || !isOwnerClass(owner))
        return false;
    // The qualified name bypasses virtual dispatch; a virtual call would re-enter the derived
    // LateTick and recurse without end.
    controller.NPlayerControllerComponent::LateTick(dt, mask);
    return true;
}

NHashedString CapsuleToyControllerComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("CapsuleToyController");
    return id;
}

void CapsuleToyControllerComponent::Tick(float /*dt*/, uint8_t mask)
{
    if (!(mask & kFixedStepGroup))
        return;
    NEntity* owner = GetOwner();
    NPhysicsComponent* physics = owner != nullptr ? GetComponent<NPhysicsComponent>(owner) : nullptr;
    NSpatialComponent* spatial = owner != nullptr ? GetComponent<NSpatialComponent>(owner) : nullptr;
    if (physics == nullptr || spatial == nullptr)
        return;
    physics->UpdateJumpHold(false);
    physics->UpdateBounceResponse();
    physics->ApplyMoveInput(Vec3(), false);
    // Added to the acceleration already there rather than replacing it: a horizontal velocity of 4
    // contributes -1 along its direction.
    spatial->GetCurrent().mAcceleration += HorizontalPart(spatial->GetCurrent().mVelocity) * -kHorizontalDrag;
}

void CapsuleToyControllerComponent::LateTick(float dt, uint8_t mask)
{
    NPhysicsComponent* physics = nullptr;
    NSpatialComponent* spatial = nullptr;
    if (BeginCommitUpdate(*this, dt, mask, &IsCapsuleToy, physics, spatial))
        ApplyRollingSpin(*spatial);
}
