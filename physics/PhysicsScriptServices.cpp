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
    return WithComponent<NCollisionComponent>(entity, [enable](NCollisionComponent& c) { c.EnablePrimitives(enable); });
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
    return WithComponent<NSpatialComponent>(entity, [&](NSpatialComponent& s) { out = s.GetCurrent().mPosition; });
}

bool ZeroMovement(NEntity* entity)
{
    return WithComponent<NSpatialComponent>(entity, [](NSpatialComponent& s) { s.ZeroMovement(); });
}

bool MovementSpeed(NEntity* entity, float& out)
{
    return WithComponent<NPhysicsComponent>(entity, [&](NPhysicsComponent& p) { out = p.MOVEMENT_SPEED; });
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
    return WithComponent<NPhysicsComponent>(entity, [&](NPhysicsComponent& p) {
        p.InitPhysics(footSpeed, jumpHeight, jumpTime, shortJumpScalar, effectsThreshold);
    });
}

bool ReapplyPhysicsConstants(NEntity* entity)
{
    return WithComponent<NPhysicsComponent>(entity, [](NPhysicsComponent& p) { p.ApplyConstants(p.MyConstants, false); });
}

bool UsePhysicsConstantsSet(NEntity* entity, NHashedString set)
{
    return WithComponent<NPhysicsComponent>(entity, [set](NPhysicsComponent& p) {
        p.LiveSetName = set;
        p.ApplyConstants(p.FindOrAddConstantSet(set), false);
    });
}

// The flag setters of "rest", "rejump" and "suppressphysics".
template <bool NPhysicsComponent::*Flag>
bool SetPhysicsFlag(NEntity* entity, bool value)
{
    return WithComponent<NPhysicsComponent>(entity, [value](NPhysicsComponent& p) { p.*Flag = value; });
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
