/*
 * Passes calls on to functions that other libraries install in three tables: the body services for
 * most, the script services for the facing vector and the verb services for the physics switch.
 * Two functions do more: GetBodyState has a fallback of its own, and GetPrimitiveWorldBounds asks
 * the collision component directly.
 */
#include "components/BodyAccess.h"

#include "entity/ComponentAccess.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionInterface.h"

#include <utility>

namespace
{
// The entry's answer, false without the entry.
template <typename Function, typename... Args>
bool Ask(Function function, Args&&... args)
{
    // The null test comes first, so a missing entry is never called and the arguments stay as they
    // were.
    return function != nullptr && function(std::forward<Args>(args)...);
}
} // namespace

NBodyServices& GetBodyServices()
{
    // Created on the first call with its entries null. Callers get the table itself, so installing
    // means writing through this reference.
    static NBodyServices services;
    return services;
}

bool GetBodyState(NEntity* entity, NBodyStateKind kind, NBodyState& out)
{
    const NBodyServices& body = GetBodyServices();
    // An installed entry has the last word: its false does not lead on to the fallback.
    if (body.getState != nullptr)
        return body.getState(entity, kind, out);
    const NScriptServices& services = GetScriptServices();
    Vec3 position;
    // The script services know only where the entity is now, so the previous and render states
    // fail here. The position goes into a local first, which leaves out untouched on failure.
    if (kind != NBodyStateKind::kCurrent || !Ask(services.spatialPosition, entity, position))
        return false;
    // Clears whatever the caller had in out; the scale becomes 1 on each axis.
    out = NBodyState();
    out.Position = position;
    return true;
}

bool SetBodyPosition(NEntity* entity, const Vec3& position)
{
    return Ask(GetBodyServices().setPosition, entity, position);
}

bool SetBodyVelocity(NEntity* entity, const Vec3& velocity)
{
    return Ask(GetBodyServices().setVelocity, entity, velocity);
}

bool SnapBody(NEntity* entity)
{
    return Ask(GetBodyServices().snap, entity);
}

bool GetSnappedWorldMatrix(NEntity* entity, float anchorX, float anchorY, NMatrix& out)
{
    return Ask(GetBodyServices().snappedWorldMatrix, entity, anchorX, anchorY, out);
}

bool GetFacing(NEntity* entity, int32_t& out)
{
    return Ask(GetBodyServices().getFacing, entity, out);
}

bool SetFacing(NEntity* entity, int32_t facing)
{
    return Ask(GetBodyServices().setFacing, entity, facing);
}

bool GetFacingVector(NEntity* entity, Vec3& out)
{
    return Ask(GetScriptServices().facingVector, entity, out);
}

bool GetMirrorScale(NEntity* entity, Vec3& out)
{
    return Ask(GetBodyServices().mirrorScale, entity, out);
}

bool IsSpriteMirrored(NEntity* entity)
{
    return Ask(GetBodyServices().spriteMirrored, entity);
}

bool GetCanonJumpUp(NEntity* entity, float& out)
{
    return Ask(GetBodyServices().canonJumpUp, entity, out);
}

bool GetPrimitiveWorldBounds(NEntity* entity, const Vec3& position, float out[4])
{
    const NCollisionComponent* collision = GetComponent<NCollisionComponent>(entity);
    const NCollisionInterface* primitive = collision != nullptr ? collision->GetActivePrimitive() : nullptr;
    if (primitive == nullptr)
        return false;
    NCollisionBounds bounds;
    // Start and end are the same point, so the sweep has no length and the bounds are those of the
    // primitive standing at position.
    primitive->GetSweptBounds(bounds, position, position, 0);
    out[0] = bounds.mMin.x;
    out[1] = bounds.mMax.x;
    out[2] = bounds.mMin.y;
    out[3] = bounds.mMax.y;
    return true;
}

bool SetBodyAttachOffset(NEntity* entity, const Vec3& offset)
{
    return Ask(GetBodyServices().setAttachOffset, entity, offset);
}

bool SetPhysicsDisabled(NEntity* entity, bool disabled)
{
    // The one call here that goes to the verb services.
    return Ask(GetVerbServices().setPhysicsDisabled, entity, disabled);
}
