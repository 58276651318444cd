/*
 * Tells the entity layer what the engine can build by name, and lets that layer reach collision,
 * basing and respawn code. Two constant tables pair a name with a function: one kind gives an
 * entity its component, the other makes a whole entity. RegisterEngineParts hands both tables to
 * the registry, installs the one services object by its address, and then logs the counts the
 * registry reports. The services object holds no data and passes its calls on to free functions.
 * Names have to be registered here before anything is spawned by them.
 */
#include "programs/common/EngineParts.h"

#include "components/NAIComponent.h"
#include "components/NAllegianceComponent.h"
#include "components/NAnimComponent.h"
#include "components/NAttachmentComponent.h"
#include "components/NAudioComponent.h"
#include "components/NBasingComponent.h"
#include "components/NCameraComponent.h"
#include "components/NCheckpointComponent.h"
#include "components/NCollectComponent.h"
#include "components/NEarlyBuildComponent.h"
#include "components/NFacingComponent.h"
#include "components/NFrobComponent.h"
#include "components/NGodModeComponent.h"
#include "components/NHandlerComponent.h"
#include "components/NHealthComponent.h"
#include "components/NInventoryComponent.h"
#include "components/NLifetimeComponent.h"
#include "components/NLocProxyComponent.h"
#include "components/NManaComponent.h"
#include "components/NMeleeComponent.h"
#include "components/NNameComponent.h"
#include "components/NPickupComponent.h"
#include "components/NPopupComponent.h"
#include "components/NPostureComponent.h"
#include "components/NPusherComponent.h"
#include "components/NRNGComponent.h"
#include "components/NRespawnComponent.h"
#include "components/NSPIComponent.h"
#include "components/NShadowComponent.h"
#include "components/NShieldComponent.h"
#include "components/NSpawnComponent.h"
#include "components/NSpriteComponent.h"
#include "components/NSurfaceOverrideComponent.h"
#include "components/NTagComponent.h"
#include "components/NTimerComponent.h"
#include "components/NWalkComponent.h"
#include "core/NLog.h"
#include "core/TextFormat.h"
#include "entity/ComponentAccess.h"
#include "entity/EngineRegistry.h"
#include "entity/EntityServices.h"
#include "entity/NAIControllerComponent.h"
#include "entity/NAchievementsComponent.h"
#include "entity/NDataComponent.h"
#include "entity/NDeleteComponent.h"
#include "entity/NGUIDComponent.h"
#include "entity/NRenderableComponent.h"
#include "entity/NScriptComponent.h"
#include "physics/NCollisionComponent.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NPlayerControllerComponent.h"
#include "physics/NSpatialComponent.h"
#include "ui/NDepthBackdrop.h"
#include "ui/NDialogBackdrop.h"
#include "ui/NDialogConsumerComponent.h"
#include "ui/NDialogProviderComponent.h"
#include "ui/NPlainEntity.h"
#include "ui/NPopupBackdrop.h"

#include <iterator>

namespace
{
// The entity layer's services in the collision, basing and respawn components.
class NEngineEntityServices final : public NEntityServices
{
public:
    // The free function has a different name from the member, so the plain call reaches it. The
    // same holds for basing and the primitive's owner below.
    void DisableCollision(NEntity* entity) override { DisableEntityCollision(entity); }
    void ReleaseBasing(NEntity* entity) override { ReleaseEntityBasing(entity); }
    // The leading :: on the call inside is needed. The free function shares this member's name and
    // parameters, so an unqualified call would find the member first and recurse without end.
    void SetRespawnDefinitions(NEntity* entity, const NArray<NHashedString>& definitions) override
    {
        ::SetRespawnDefinitions(entity, definitions);
    }
    // Hands back what the collision library answers, unchanged, so a null answer reaches the
    // caller as null.
    NRTTIBase* CollisionPrimitiveOwner(NRTTIBase* object) override { return GetCollisionPrimitiveOwner(object); }
};

// SetEntityServices is given this object's address, so it has static storage and outlives the call
// that installs it. It keeps no state, so one object serves all entities.
NEngineEntityServices gEntityServices;
} // namespace

// Gives the same object whether or not RegisterEngineParts has run. Having the reference therefore
// does not mean that the services are installed; GetEntityServices tells that.
NEntityServices& GetEngineEntityServices()
{
    return gEntityServices;
}

// Aliases need no handling of their own. "Physics", "Jump" and "Gravity" are three rows with the
// same function, so all three names lead to NPhysicsComponent. A new alias is one more row beside
// its class, and a new class also needs its header included above. Both tables are static, so
// their rows stay valid after this function returns, whatever the registry keeps of them.
void RegisterEngineParts()
{
    // In the engine's order; aliases of a class stand next to each other.
    static constexpr NComponentRow kComponents[] = {
        {"Achievements", &FindOrCreateComponent<NAchievementsComponent>},
        {"AI", &FindOrCreateComponent<NAIComponent>},
        {"Allegiance", &FindOrCreateComponent<NAllegianceComponent>},
        {"Alleg", &FindOrCreateComponent<NAllegianceComponent>},
        {"Anim", &FindOrCreateComponent<NAnimComponent>},
        {"Animate", &FindOrCreateComponent<NAnimComponent>},
        {"Animation", &FindOrCreateComponent<NAnimComponent>},
        {"Attach", &FindOrCreateComponent<NAttachmentComponent>},
        {"Attachment", &FindOrCreateComponent<NAttachmentComponent>},
        {"Audio", &FindOrCreateComponent<NAudioComponent>},
        {"Base", &FindOrCreateComponent<NBasingComponent>},
        {"Basing", &FindOrCreateComponent<NBasingComponent>},
        {"Cam", &FindOrCreateComponent<NCameraComponent>},
        {"Camera", &FindOrCreateComponent<NCameraComponent>},
        {"Check", &FindOrCreateComponent<NCheckpointComponent>},
        {"Checkpoint", &FindOrCreateComponent<NCheckpointComponent>},
        {"Collect", &FindOrCreateComponent<NCollectComponent>},
        {"Coll", &FindOrCreateComponent<NCollisionComponent>},
        {"Collision", &FindOrCreateComponent<NCollisionComponent>},
        {"Collide", &FindOrCreateComponent<NCollisionComponent>},
        {"PlayerController", &FindOrCreateComponent<NPlayerControllerComponent>},
        {"AIController", &FindOrCreateComponent<NAIControllerComponent>},
        {"Data", &FindOrCreateComponent<NDataComponent>},
        {"Delete", &FindOrCreateComponent<NDeleteComponent>},
        {"Deletion", &FindOrCreateComponent<NDeleteComponent>},
        {"DialogConsumer", &FindOrCreateComponent<NDialogConsumerComponent>},
        {"DialogProvider", &FindOrCreateComponent<NDialogProviderComponent>},
        {"EarlyBuild", &FindOrCreateComponent<NEarlyBuildComponent>},
        {"Facing", &FindOrCreateComponent<NFacingComponent>},
        {"Frob", &FindOrCreateComponent<NFrobComponent>},
        {"God", &FindOrCreateComponent<NGodModeComponent>},
        {"GodMode", &FindOrCreateComponent<NGodModeComponent>},
        {"GUID", &FindOrCreateComponent<NGUIDComponent>},
        {"Handler", &FindOrCreateComponent<NHandlerComponent>},
        {"Health", &FindOrCreateComponent<NHealthComponent>},
        {"Inventory", &FindOrCreateComponent<NInventoryComponent>},
        {"Lifetime", &FindOrCreateComponent<NLifetimeComponent>},
        {"Loc", &FindOrCreateComponent<NLocProxyComponent>},
        {"LocProxy", &FindOrCreateComponent<NLocProxyComponent>},
        {"Mana", &FindOrCreateComponent<NManaComponent>},
        {"Melee", &FindOrCreateComponent<NMeleeComponent>},
        {"Name", &FindOrCreateComponent<NNameComponent>},
        {"Physics", &FindOrCreateComponent<NPhysicsComponent>},
        {"Jump", &FindOrCreateComponent<NPhysicsComponent>},
        {"Gravity", &FindOrCreateComponent<NPhysicsComponent>},
        {"Pickup", &FindOrCreateComponent<NPickupComponent>},
        {"Popup", &FindOrCreateComponent<NPopupComponent>},
        {"Posture", &FindOrCreateComponent<NPostureComponent>},
        {"Crouch", &FindOrCreateComponent<NPostureComponent>},
        {"Pusher", &FindOrCreateComponent<NPusherComponent>},
        {"Renderable", &FindOrCreateComponent<NRenderableComponent>},
        {"Render", &FindOrCreateComponent<NRenderableComponent>},
        {"Respawn", &FindOrCreateComponent<NRespawnComponent>},
        {"RNG", &FindOrCreateComponent<NRNGComponent>},
        {"Script", &FindOrCreateComponent<NScriptComponent>},
        {"Scripts", &FindOrCreateComponent<NScriptComponent>},
        {"Scripted", &FindOrCreateComponent<NScriptComponent>},
        {"Scripting", &FindOrCreateComponent<NScriptComponent>},
        {"Shadow", &FindOrCreateComponent<NShadowComponent>},
        {"Shield", &FindOrCreateComponent<NShieldComponent>},
        {"Space", &FindOrCreateComponent<NSpatialComponent>},
        {"Spatial", &FindOrCreateComponent<NSpatialComponent>},
        {"Spawn", &FindOrCreateComponent<NSpawnComponent>},
        {"SPI", &FindOrCreateComponent<NSPIComponent>},
        {"SurfaceOverride", &FindOrCreateComponent<NSurfaceOverrideComponent>},
        {"Sprite", &FindOrCreateComponent<NSpriteComponent>},
        {"Tag", &FindOrCreateComponent<NTagComponent>},
        {"Timer", &FindOrCreateComponent<NTimerComponent>},
        {"Walk", &FindOrCreateComponent<NWalkComponent>},
    };
    // Counts names, not classes: "God" and "GodMode" are two of the 69 rows but one class. A row
    // added or dropped without changing this number stops the build. The check sees only the
    // count, so a name written twice or paired with the wrong class still compiles.
    static_assert(std::size(kComponents) == 69);
    // These names make whole entities rather than parts of one, so they go to the registry by a
    // separate call. No count is asserted for this table, and a new row needs no other change
    // here.
    static constexpr NEntityClassRow kEntityClasses[] = {
        {"NPlainEntity", &CreatePlainEntity},
        {"NDialogBackdrop", &CreateDialogBackdrop},
        {"NPopupBackdrop", &CreatePopupBackdrop},
        {"NDepthBackdrop", &CreateDepthBackdrop},
    };
    // The length goes along with the table because a pointer to the first row does not carry it.
    // std::size takes it from the array itself, so it follows the rows when they change.
    RegisterEngineComponents(kComponents, std::size(kComponents));
    RegisterEngineEntityClasses(kEntityClasses, std::size(kEntityClasses));
    // Fills the slot that FindMissingEngineService later tests under the name "NEntityServices". A
    // repeated call stores the same address again.
    SetEntityServices(&gEntityServices);
    // The counts are asked of the registry after both tables went in, not taken from the table
    // sizes, so the log shows what the registry really holds. A repeated call writes the line
    // again.
    WriteLogLine(FormatTempString("Registered %u engine component names and %u entity classes",
                                  GetEngineComponentNameCount(), GetEngineEntityClassCount()));
}
