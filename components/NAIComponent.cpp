#include "components/NAIComponent.h"

#include "components/NFacingComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"
#include "entity/ScriptServices.h"
#include "physics/NSpatialComponent.h"

NHashedString NAIComponent::GetComponentName() const
{
    static const NHashedString id = NHashedString::FromText("AI");
    return id;
}

void NAIComponent::Save(NDefNode& /*node*/, NArray<NString>& /*strings*/)
{
}

bool NAIComponent::IsFacingPlayer() const
{
    const NScriptServices& services = GetScriptServices();
    NEntity* entity = GetOwner();
    const NFacingComponent* facing = entity != nullptr ? GetComponent<NFacingComponent>(entity) : nullptr;
    const NSpatialComponent* own = entity != nullptr ? GetComponent<NSpatialComponent>(entity) : nullptr;
    const NSpatialComponent* player =
        services.playerHandle != nullptr ? Cast<NSpatialComponent>(services.playerHandle()) : nullptr;
    if (facing == nullptr || own == nullptr || player == nullptr)
        return false;
    const Vec3 toPlayer = player->GetCurrent().mPosition - own->GetCurrent().mPosition;
    return Vec3Dot(toPlayer, facing->GetFacingVector()) >= 0.0f;
}

NComponent* FindOrCreateAIComponent(NEntity* entity)
{
    return FindOrCreateComponent<NAIComponent>(entity);
}
