/*
 * Answers three verbs by looking up a component on the entity and forwarding to it, with false
 * when that component is missing. InstallComponentVerbServices stores the functions in the shared
 * verb table.
 */
#include "components/ComponentVerbServices.h"

#include "components/NBasingComponent.h"
#include "components/NRespawnComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "entity/VerbServices.h"

namespace
{
bool Respawn(NEntity* entity)
{
    NRespawnComponent* respawn = GetComponent<NRespawnComponent>(entity);
    if (respawn == nullptr)
        return false;
    respawn->Respawn();
    return true;
}

// Writes out only on success, so the caller's old handle survives a missing component or a null
// base.
bool BasingBase(NEntity* entity, NHandle& out)
{
    const NBasingComponent* basing = GetComponent<NBasingComponent>(entity);
    if (basing == nullptr || basing->GetBase() == nullptr)
        return false;
    out = basing->GetBase()->GetHandle();
    return true;
}

// Adds to out without clearing it: 2 handles already there plus 3 riders leave 5.
bool BasedEntities(NEntity* entity, NArray<NHandle>& out)
{
    const NBasingComponent* basing = GetComponent<NBasingComponent>(entity);
    if (basing == nullptr)
        return false;
    for (const NEntity* rider : basing->GetRiders())
        out.Add(HandleOf(rider));
    return true;
}
} // namespace

void InstallComponentVerbServices()
{
    NVerbServices& verbs = GetVerbServices();
    verbs.respawn = &Respawn;
    verbs.basingBase = &BasingBase;
    verbs.basedEntities = &BasedEntities;
}
