#include "physics/PhysicsScriptServices.h"

#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"

namespace
{
bool EnablePrimitives(NEntity* entity, bool enable)
{
    NCollisionComponent* collision = GetComponent<NCollisionComponent>(entity);
    if (collision == nullptr)
        return false;
    collision->EnablePrimitives(enable);
    return true;
}

bool PrimitiveGroupMask(NRTTIBase* object, uint32_t& out)
{
    const NCollisionInterface* primitive = DynamicCast<NCollisionInterface>(object);
    if (primitive == nullptr)
        return false;
    out = primitive->GetGroupMask();
    return true;
}

bool SweepEntityPrimitive(NEntity* entity, NHashedString primitive, const Vec3& start, const Vec3& end,
                          uint32_t filterFlags, uint32_t groupMask, NScriptSweep& out)
{
    const NCollisionComponent* collision = GetComponent<NCollisionComponent>(entity);
    if (collision == nullptr)
        return false;
    NCollisionInterface* mover =
        primitive == gEmptyNameId ? collision->GetActivePrimitive() : collision->GetPrimitive(primitive);
    if (mover == nullptr)
        return false;
    // Each probe has a list of its own: a query may start another from its callbacks.
    NArray<NCollisionHit> hits;
    const bool clear = SweepPrimitive(mover, start, end, NCollisionMgr::GetInstance()->GetPrimitiveList(), hits,
                                      filterFlags, groupMask);
    out = NScriptSweep();
    out.clear = clear;
    if (!clear && hits.GetCount() > 0)
    {
        out.firstHit = hits[0].mPrimitive;
        out.fraction = hits[0].mFraction;
    }
    return true;
}

bool SpatialPosition(NEntity* entity, Vec3& out)
{
    const NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
    if (spatial == nullptr)
        return false;
    out = spatial->GetCurrent().mPosition;
    return true;
}

bool ZeroMovement(NEntity* entity)
{
    NSpatialComponent* spatial = GetComponent<NSpatialComponent>(entity);
    if (spatial == nullptr)
        return false;
    spatial->ZeroMovement();
    return true;
}

bool MovementSpeed(NEntity* entity, float& out)
{
    const NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    if (physics == nullptr)
        return false;
    out = physics->MOVEMENT_SPEED;
    return true;
}

bool CanMove(NEntity* entity)
{
    const NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    return physics != nullptr && !physics->bSuppressPhysics;
}

bool IsGrounded(NEntity* entity)
{
    const NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    return physics != nullptr && physics->bGrounded;
}

bool InitPhysicsConstants(NEntity* entity, float footSpeed, float jumpHeight, float jumpTime, float shortJumpScalar,
                          float effectsThreshold)
{
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    if (physics == nullptr)
        return false;
    physics->InitPhysics(footSpeed, jumpHeight, jumpTime, shortJumpScalar, effectsThreshold);
    return true;
}

bool ReapplyPhysicsConstants(NEntity* entity)
{
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    if (physics == nullptr)
        return false;
    physics->ApplyConstants(physics->MyConstants, false);
    return true;
}

bool UsePhysicsConstantsSet(NEntity* entity, NHashedString set)
{
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    if (physics == nullptr)
        return false;
    physics->LiveSetName = set;
    physics->ApplyConstants(physics->FindOrAddConstantSet(set), false);
    return true;
}

// The flag setters of "rest", "rejump" and "suppressphysics".
template <bool NPhysicsComponent::*Flag>
bool SetPhysicsFlag(NEntity* entity, bool value)
{
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(entity);
    if (physics == nullptr)
        return false;
    physics->*Flag = value;
    return true;
}
} // namespace

void InstallPhysicsScriptServices()
{
    NScriptServices& script = GetScriptServices();
    script.sweepPrimitive = &SweepEntityPrimitive;
    script.spatialPosition = &SpatialPosition;
    script.movementSpeed = &MovementSpeed;
    script.canMove = &CanMove;
    script.isGrounded = &IsGrounded;
    NVerbServices& verbs = GetVerbServices();
    verbs.enablePrimitives = &EnablePrimitives;
    verbs.primitiveGroupMask = &PrimitiveGroupMask;
    verbs.initPhysicsConstants = &InitPhysicsConstants;
    verbs.reapplyPhysicsConstants = &ReapplyPhysicsConstants;
    verbs.usePhysicsConstantsSet = &UsePhysicsConstantsSet;
    verbs.zeroMovement = &ZeroMovement;
    verbs.setPhysicsDisabled = &SetPhysicsFlag<&NPhysicsComponent::bPhysicsDisabled>;
    verbs.setAllowRejump = &SetPhysicsFlag<&NPhysicsComponent::bAllowRejump>;
    verbs.setSuppressPhysics = &SetPhysicsFlag<&NPhysicsComponent::bSuppressPhysics>;
}
