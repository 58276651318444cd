#include "physics/PhysicsScriptServices.h"

#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"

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
} // namespace

void InstallPhysicsScriptServices()
{
    GetScriptServices().sweepPrimitive = &SweepEntityPrimitive;
    NVerbServices& verbs = GetVerbServices();
    verbs.enablePrimitives = &EnablePrimitives;
    verbs.primitiveGroupMask = &PrimitiveGroupMask;
}
