#include "entity/EngineRegistry.h"

#include "entity/ComponentAccess.h"
#include "entity/EngineComponentFactories.h"
#include "entity/NAIControllerComponent.h"
#include "entity/NAchievementsComponent.h"
#include "entity/NDataComponent.h"
#include "entity/NDeleteComponent.h"
#include "entity/NGUIDComponent.h"
#include "entity/NRenderableComponent.h"
#include "entity/NScriptComponent.h"

#include <iterator>

NTreeMap<NHashedString, ComponentFactoryFn> gEngineComponentRegistry;

namespace
{
struct RegistryRow
{
    const char* name;
    ComponentFactoryFn create;
};

// In registration order; aliases of a class stand next to each other.
constexpr RegistryRow kEngineComponents[] = {
    {"Achievements", &FindOrCreateComponent<NAchievementsComponent>},
    {"AI", &FindOrCreateAIComponent},
    {"Allegiance", &FindOrCreateAllegianceComponent},
    {"Alleg", &FindOrCreateAllegianceComponent},
    {"Anim", &FindOrCreateAnimComponent},
    {"Animate", &FindOrCreateAnimComponent},
    {"Animation", &FindOrCreateAnimComponent},
    {"Attach", &FindOrCreateAttachmentComponent},
    {"Attachment", &FindOrCreateAttachmentComponent},
    {"Audio", &FindOrCreateAudioComponent},
    {"Base", &FindOrCreateBasingComponent},
    {"Basing", &FindOrCreateBasingComponent},
    {"Cam", &FindOrCreateCameraComponent},
    {"Camera", &FindOrCreateCameraComponent},
    {"Check", &FindOrCreateCheckpointComponent},
    {"Checkpoint", &FindOrCreateCheckpointComponent},
    {"Collect", &FindOrCreateCollectComponent},
    {"Coll", &FindOrCreateCollisionComponent},
    {"Collision", &FindOrCreateCollisionComponent},
    {"Collide", &FindOrCreateCollisionComponent},
    {"PlayerController", &FindOrCreatePlayerControllerComponent},
    {"AIController", &FindOrCreateComponent<NAIControllerComponent>},
    {"Data", &FindOrCreateComponent<NDataComponent>},
    {"Delete", &FindOrCreateComponent<NDeleteComponent>},
    {"Deletion", &FindOrCreateComponent<NDeleteComponent>},
    {"DialogConsumer", &FindOrCreateDialogConsumerComponent},
    {"DialogProvider", &FindOrCreateDialogProviderComponent},
    {"EarlyBuild", &FindOrCreateEarlyBuildComponent},
    {"Facing", &FindOrCreateFacingComponent},
    {"Frob", &FindOrCreateFrobComponent},
    {"God", &FindOrCreateGodModeComponent},
    {"GodMode", &FindOrCreateGodModeComponent},
    {"GUID", &FindOrCreateComponent<NGUIDComponent>},
    {"Handler", &FindOrCreateHandlerComponent},
    {"Health", &FindOrCreateHealthComponent},
    {"Inventory", &FindOrCreateInventoryComponent},
    {"Lifetime", &FindOrCreateLifetimeComponent},
    {"Loc", &FindOrCreateLocProxyComponent},
    {"LocProxy", &FindOrCreateLocProxyComponent},
    {"Mana", &FindOrCreateManaComponent},
    {"Melee", &FindOrCreateMeleeComponent},
    {"Name", &FindOrCreateNameComponent},
    {"Physics", &FindOrCreatePhysicsComponent},
    {"Jump", &FindOrCreatePhysicsComponent},
    {"Gravity", &FindOrCreatePhysicsComponent},
    {"Pickup", &FindOrCreatePickupComponent},
    {"Popup", &FindOrCreatePopupComponent},
    {"Posture", &FindOrCreatePostureComponent},
    {"Crouch", &FindOrCreatePostureComponent},
    {"Pusher", &FindOrCreatePusherComponent},
    {"Renderable", &FindOrCreateComponent<NRenderableComponent>},
    {"Render", &FindOrCreateComponent<NRenderableComponent>},
    {"Respawn", &FindOrCreateRespawnComponent},
    {"RNG", &FindOrCreateRNGComponent},
    {"Script", &FindOrCreateComponent<NScriptComponent>},
    {"Scripts", &FindOrCreateComponent<NScriptComponent>},
    {"Scripted", &FindOrCreateComponent<NScriptComponent>},
    {"Scripting", &FindOrCreateComponent<NScriptComponent>},
    {"Shadow", &FindOrCreateShadowComponent},
    {"Shield", &FindOrCreateShieldComponent},
    {"Space", &FindOrCreateSpatialComponent},
    {"Spatial", &FindOrCreateSpatialComponent},
    {"Spawn", &FindOrCreateSpawnComponent},
    {"SPI", &FindOrCreateSPIComponent},
    {"SurfaceOverride", &FindOrCreateSurfaceOverrideComponent},
    {"Sprite", &FindOrCreateSpriteComponent},
    {"Tag", &FindOrCreateTagComponent},
    {"Timer", &FindOrCreateTimerComponent},
    {"Walk", &FindOrCreateWalkComponent},
};
static_assert(std::size(kEngineComponents) == 69);
} // namespace

void RegisterEngineComponents()
{
    if (gEngineComponentRegistry.GetCount() != 0)
        return;
    for (const RegistryRow& row : kEngineComponents)
        gEngineComponentRegistry.FindOrInsert(NHashedString::FromText(row.name)) = row.create;
}

NComponent* CreateEngineComponent(NEntity* entity, NHashedString name)
{
    RegisterEngineComponents();
    const auto* node = gEngineComponentRegistry.FindNode(name);
    if (node == nullptr || node->GetValue() == nullptr)
        return nullptr;
    return node->GetValue()(entity);
}

NEntity* CreateEngineEntity(NHashedString classId)
{
    if (classId == NEntity::StaticTypeId())
        return new NEntity();
    static const NHashedString plainEntityId = NHashedString::FromText("NPlainEntity");
    static const NHashedString dialogBackdropId = NHashedString::FromText("NDialogBackdrop");
    static const NHashedString popupBackdropId = NHashedString::FromText("NPopupBackdrop");
    static const NHashedString depthBackdropId = NHashedString::FromText("NDepthBackdrop");
    if (classId == plainEntityId)
        return CreatePlainEntity();
    if (classId == dialogBackdropId)
        return CreateDialogBackdrop();
    if (classId == popupBackdropId)
        return CreatePopupBackdrop();
    if (classId == depthBackdropId)
        return CreateDepthBackdrop();
    return nullptr;
}
