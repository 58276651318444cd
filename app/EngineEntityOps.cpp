#include "app/EngineEntityOps.h"

#include "app/NAppServices.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NDeleteComponent.h"
#include "entity/NEntity.h"
#include "entity/NRenderableComponent.h"

namespace
{
bool IsDead(NEntity* entity)
{
    const NDeleteComponent* component = GetComponent<NDeleteComponent>(entity);
    return component && component->IsDead();
}

void ReleaseLinks(NEntity* entity)
{
    if (NDeleteComponent* component = GetComponent<NDeleteComponent>(entity))
        NDeleteComponent::ReleaseFollowLinks(component);
}

void MarkDead(NEntity* entity)
{
    if (NDeleteComponent* component = GetComponent<NDeleteComponent>(entity))
        component->Delete(false);
}

void SetVisible(NEntity* entity, bool visible)
{
    if (NRenderableComponent* component = GetComponent<NRenderableComponent>(entity))
        component->SetVisible(visible);
}

bool IsA(NEntity* entity, NHashedString classId)
{
    return entity->IsA(classId);
}
} // namespace

void InstallEngineEntityOps(NAppServices& services)
{
    services.entityIsDead = &IsDead;
    services.entityReleaseLinks = &ReleaseLinks;
    services.entityDelete = &DeleteEntity;
    services.entityMarkDead = &MarkDead;
    services.entitySetVisible = &SetVisible;
    services.entityIsA = &IsA;
}
