/*
 * Forwards entity lifecycle calls to the entity's own components or to the entity framework,
 * through one stateless object whose address InstallEngineEntityOps puts in the service table.
 */
#include "app/EngineEntityOps.h"

#include "app/NAppServices.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NDeleteComponent.h"
#include "entity/NEntity.h"
#include "entity/NRenderableComponent.h"

namespace
{
// The delete and renderable components behind the application's service table.
class NEngineEntityOps final : public NEntityLifecycleServices
{
public:
    bool IsDead(NEntity* entity) override
    {
        const NDeleteComponent* component = GetComponent<NDeleteComponent>(entity);
        return component && component->IsDead();
    }
    void ReleaseLinks(NEntity* entity) override
    {
        if (NDeleteComponent* component = GetComponent<NDeleteComponent>(entity))
            NDeleteComponent::ReleaseFollowLinks(component);
    }
    void Delete(NEntity* entity) override { DeleteEntity(entity); }
    void MarkDead(NEntity* entity) override
    {
        // Without a delete component the mark is dropped, so IsDead still answers false
        // afterwards.
        if (NDeleteComponent* component = GetComponent<NDeleteComponent>(entity))
            component->Delete(false);
    }
    void SetVisible(NEntity* entity, bool visible) override
    {
        // Without a renderable component the request is lost, not kept for one added later.
        if (NRenderableComponent* component = GetComponent<NRenderableComponent>(entity))
            component->SetVisible(visible);
    }
    bool IsA(NEntity* entity, NHashedString classId) override { return entity->IsA(classId); }
};

// Static storage keeps the pointer handed to services valid after InstallEngineEntityOps returns.
NEngineEntityOps gEngineEntityOps;
} // namespace

void InstallEngineEntityOps(NAppServices& services)
{
    services.entities = &gEngineEntityOps;
}
