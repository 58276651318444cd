/*
 * Checks what RegisterEngineParts makes available: components created by name, entities created by
 * class id, and the services installed for entities. The fixture registers before each test, and
 * the tests then go through CreateEngineComponent and CreateEngineEntity as a caller holding only
 * a hashed name would. The registry is shared by the whole process, so registering again must
 * leave its counts unchanged. The log test stands apart from the fixture because it has to empty
 * the registry and set up logging before the registration it reads about.
 */
#include "programs/common/EngineParts.h"

#include "components/NBasingComponent.h"
#include "components/NCameraComponent.h"
#include "components/NRespawnComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/EngineRegistry.h"
#include "entity/EntityServices.h"
#include "entity/NActorEntity.h"
#include "entity/NRenderableComponent.h"
#include "entity/NSerialComponent.h"
#include "physics/NCollisionComponent.h"
#include "physics/NPlayerControllerComponent.h"
#include "physics/NSpatialComponent.h"
#include "tests/support/LoggingApp.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

namespace
{
// Registry names and class ids are hashes of the same type, so one helper serves both, and
// Id(className) can be compared directly with GetTypeId().
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// The engine's parts registered as the programs register them.
class EngineParts : public testing::Test
{
protected:
    // Runs before each test of the fixture, mostly on a registry that is already filled, which is
    // why repeating the registration has to be harmless.
    void SetUp() override { RegisterEngineParts(); }
};

// One registered name with the class it must create. Several rows may share a class, and those
// rows are its aliases.
struct RegistryCase
{
    const char* name;
    const char* className;
    const char* shortName; // null: not a serial component
};

// Every name of the engine's registry, in registration order.
const RegistryCase kRegistry[] = {
    {"Achievements", "NAchievementsComponent", "Achievements"},
    {"AI", "NAIComponent", "AI"},
    {"Allegiance", "NAllegianceComponent", "Allegiance"},
    {"Alleg", "NAllegianceComponent", "Allegiance"},
    {"Anim", "NAnimComponent", "Anim"},
    {"Animate", "NAnimComponent", "Anim"},
    {"Animation", "NAnimComponent", "Anim"},
    {"Attach", "NAttachmentComponent", "Attachment"},
    {"Attachment", "NAttachmentComponent", "Attachment"},
    {"Audio", "NAudioComponent", "Audio"},
    {"Base", "NBasingComponent", "Basing"},
    {"Basing", "NBasingComponent", "Basing"},
    {"Cam", "NCameraComponent", "Camera"},
    {"Camera", "NCameraComponent", "Camera"},
    {"Check", "NCheckpointComponent", "Checkpoint"},
    {"Checkpoint", "NCheckpointComponent", "Checkpoint"},
    {"Collect", "NCollectComponent", "Collect"},
    {"Coll", "NCollisionComponent", "Collision"},
    {"Collision", "NCollisionComponent", "Collision"},
    {"Collide", "NCollisionComponent", "Collision"},
    {"PlayerController", "NPlayerControllerComponent", "PlayerController"},
    {"AIController", "NAIControllerComponent", "AIController"},
    {"Data", "NDataComponent", "Data"},
    {"Delete", "NDeleteComponent", "Delete"},
    {"Deletion", "NDeleteComponent", "Delete"},
    {"DialogConsumer", "NDialogConsumerComponent", "DialogConsumer"},
    {"DialogProvider", "NDialogProviderComponent", "DialogProvider"},
    {"EarlyBuild", "NEarlyBuildComponent", "EarlyBuild"},
    {"Facing", "NFacingComponent", "Facing"},
    {"Frob", "NFrobComponent", "Frob"},
    {"God", "NGodModeComponent", "GodMode"},
    {"GodMode", "NGodModeComponent", "GodMode"},
    {"GUID", "NGUIDComponent", nullptr},
    {"Handler", "NHandlerComponent", "Handler"},
    {"Health", "NHealthComponent", "Health"},
    {"Inventory", "NInventoryComponent", "Inventory"},
    {"Lifetime", "NLifetimeComponent", "Lifetime"},
    {"Loc", "NLocProxyComponent", "LocProxy"},
    {"LocProxy", "NLocProxyComponent", "LocProxy"},
    {"Mana", "NManaComponent", "Mana"},
    {"Melee", "NMeleeComponent", "Melee"},
    {"Name", "NNameComponent", "Name"},
    {"Physics", "NPhysicsComponent", "Physics"},
    {"Jump", "NPhysicsComponent", "Physics"},
    {"Gravity", "NPhysicsComponent", "Physics"},
    {"Pickup", "NPickupComponent", "Pickup"},
    {"Popup", "NPopupComponent", "Popup"},
    {"Posture", "NPostureComponent", "Crouch"},
    {"Crouch", "NPostureComponent", "Crouch"},
    {"Pusher", "NPusherComponent", "Pusher"},
    {"Renderable", "NRenderableComponent", "Renderable"},
    {"Render", "NRenderableComponent", "Renderable"},
    {"Respawn", "NRespawnComponent", "Respawn"},
    {"RNG", "NRNGComponent", "RNG"},
    {"Script", "NScriptComponent", "Script"},
    {"Scripts", "NScriptComponent", "Script"},
    {"Scripted", "NScriptComponent", "Script"},
    {"Scripting", "NScriptComponent", "Script"},
    {"Shadow", "NShadowComponent", "Shadow"},
    {"Shield", "NShieldComponent", "Shield"},
    {"Space", "NSpatialComponent", "Spatial"},
    {"Spatial", "NSpatialComponent", "Spatial"},
    {"Spawn", "NSpawnComponent", "Spawn"},
    {"SPI", "NSPIComponent", "SPI"},
    {"SurfaceOverride", "NSurfaceOverrideComponent", "SurfaceOverride"},
    {"Sprite", "NSpriteComponent", "Sprite"},
    {"Tag", "NTagComponent", "Tag"},
    {"Timer", "NTimerComponent", "Timer"},
    {"Walk", "NWalkComponent", "Walk"},
};

TEST_F(EngineParts, EveryNameCreatesItsClassWithItsShortName)
{
    // Ties the table to the counts checked after the loop: a name added to the engine needs a row
    // here and a new number in each place.
    static_assert(std::size(kRegistry) == 69);
    // All rows share this one entity on purpose. When a row such as "Jump" comes up, the component
    // made for "Physics" is already there and has to be given back.
    NEntity entity;
    for (const RegistryCase& c : kRegistry)
    {
        NComponent* component = CreateEngineComponent(&entity, Id(c.name));
        ASSERT_NE(component, nullptr) << c.name;
        EXPECT_EQ(component->GetTypeId(), Id(c.className)) << c.name;
        EXPECT_TRUE(component->IsA(NDefinedComponent::StaticTypeId())) << c.name;
        EXPECT_EQ(component->GetOwner(), &entity) << c.name;
        // Gives null for a component outside the serial family, which is what a row without a
        // short name expects. Both kinds of mismatch are reported: a serial component where none
        // is expected, and the lack of one where a short name is given.
        const NSerialComponent* serial = DynamicCast<NSerialComponent>(component);
        if (c.shortName == nullptr)
            EXPECT_EQ(serial, nullptr) << c.name;
        else if (serial != nullptr)
            EXPECT_EQ(serial->GetComponentName(), Id(c.shortName)) << c.name;
        else
            ADD_FAILURE() << c.name << " is not a serial component";
        // Asked again, or by another name of the class: the same component.
        EXPECT_EQ(CreateEngineComponent(&entity, Id(c.name)), component) << c.name;
        // The map is searched by the class's id, not by the name asked for, so an alias must not
        // leave an entry of its own.
        EXPECT_EQ(entity.GetComponentMap().Find(Id(c.className)), component) << c.name;
    }
    // 49 classes, each stored once under its own id.
    EXPECT_EQ(entity.GetComponentMap().GetCount(), 49u);
    // This counts names, not classes: the 49 classes plus 20 further names for some of them make
    // 69. The second registration below must not double it.
    EXPECT_EQ(GetEngineComponentNameCount(), 69u);
    RegisterEngineParts();
    EXPECT_EQ(GetEngineComponentNameCount(), 69u);
}

TEST_F(EngineParts, NamesIgnoreCaseAndAliasesShareOneComponent)
{
    NEntity entity;
    NComponent* physics = CreateEngineComponent(&entity, Id("Physics"));
    // Differs from the table's "Jump" in case and from "Physics" in name, so this line tests both
    // rules at once.
    EXPECT_EQ(CreateEngineComponent(&entity, Id("jump")), physics);
    EXPECT_EQ(CreateEngineComponent(&entity, Id("GRAVITY")), physics);
    NComponent* health = CreateEngineComponent(&entity, Id("hEaLtH"));
    EXPECT_EQ(CreateEngineComponent(&entity, Id("Health")), health);
    // Neither this name nor the next is in the registry, and an unknown name must answer null
    // instead of making something.
    EXPECT_EQ(CreateEngineComponent(&entity, Id("Components")), nullptr);
    EXPECT_EQ(CreateEngineComponent(&entity, Id("Pocketable")), nullptr);
}

TEST_F(EngineParts, AnExistingSubclassAnswersForItsBaseName)
{
    // Stands for a class a game derives from an engine component. The registry does not know it,
    // and it is reachable by the base's name only because it is already on the entity.
    class GameController : public NRTTIClass<NPlayerControllerComponent, "RegistryTestGameController">
    {
    };
    NEntity entity;
    GameController* game = CreateComponent<GameController>(&entity);
    // Making a plain NPlayerControllerComponent here would leave the entity with two controllers.
    EXPECT_EQ(CreateEngineComponent(&entity, Id("PlayerController")), game);
    EXPECT_EQ(GetComponent<NPlayerControllerComponent>(&entity), game);
}

TEST_F(EngineParts, TheEntityCreatorBuildsTheEnginesClassesWithTheirComponents)
{
    // Each row says whether a class id can be built and which of three components the new entity
    // must carry. The rows that build nothing cover an actor base class, component classes,
    // unknown names and the empty name.
    const struct
    {
        const char* classId;
        const char* className; // null: not built
        bool renderable;
        bool camera;
        bool spatial;
    } cases[] = {
        {"NEntity", "NEntity", false, false, false},
        {"nentity", "NEntity", false, false, false},
        {"NPlainEntity", "NPlainEntity", true, true, true},
        {"NDialogBackdrop", "NDialogBackdrop", false, false, false},
        {"NPopupBackdrop", "NPopupBackdrop", false, false, false},
        {"NDepthBackdrop", "NDepthBackdrop", true, false, false},
        {"NActorEntity", nullptr, false, false, false},
        {"CapsuleToy", nullptr, false, false, false},
        {"NHealthComponent", nullptr, false, false, false},
        {"NRenderableComponent", nullptr, false, false, false},
        {"Entity", nullptr, false, false, false},
        {"", nullptr, false, false, false},
    };
    for (const auto& c : cases)
    {
        // The caller owns the entity returned. Held this way, it is deleted at the end of each
        // round, also when an assertion leaves early.
        std::unique_ptr<NEntity> entity(CreateEngineEntity(Id(c.classId)));
        // Compares two yes-or-no answers, so a row fails both when a wanted entity is missing and
        // when an unwanted one is built. It has to stop the test, since the entity is used further
        // down.
        ASSERT_EQ(entity != nullptr, c.className != nullptr) << c.classId;
        if (!entity)
            continue;
        EXPECT_EQ(entity->GetTypeId(), Id(c.className)) << c.classId;
        EXPECT_TRUE(entity->IsA(NEntity::StaticTypeId())) << c.classId;
        // Each true counts as 1: NPlainEntity expects 3 components, NDepthBackdrop 1 and NEntity
        // none.
        const size_t expected = size_t(c.renderable) + size_t(c.camera) + size_t(c.spatial);
        // Counted before the lookups below, because a lookup that is answered by a subclass can
        // add a second entry to the map. An exact count also catches components the row does not
        // name.
        EXPECT_EQ(entity->GetComponentMap().GetCount(), expected) << c.classId;
        auto* renderable = GetComponent<NRenderableComponent>(entity.get());
        auto* camera = GetComponent<NCameraComponent>(entity.get());
        auto* spatial = GetComponent<NSpatialComponent>(entity.get());
        EXPECT_EQ(renderable != nullptr, c.renderable) << c.classId;
        EXPECT_EQ(camera != nullptr, c.camera) << c.classId;
        EXPECT_EQ(spatial != nullptr, c.spatial) << c.classId;
        // The casts bring three different pointer types to their common base, which the braced
        // list needs to have one element type.
        for (NComponent* component : {static_cast<NComponent*>(renderable), static_cast<NComponent*>(camera),
                                      static_cast<NComponent*>(spatial)})
        {
            if (component != nullptr)
            {
                EXPECT_EQ(component->GetOwner(), entity.get()) << c.classId;
            }
        }
    }
}

TEST_F(EngineParts, ThePlainEntityIsAnActorAndTheBackdropsArePlainEntities)
{
    std::unique_ptr<NEntity> plain(CreateEngineEntity(Id("NPlainEntity")));
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->IsA(Id("NPlainEntity")));
    EXPECT_TRUE(plain->IsA(NActorEntity::StaticTypeId()));
    EXPECT_TRUE(plain->IsA(NEntity::StaticTypeId()));
    EXPECT_FALSE(plain->IsA(Id("NDepthBackdrop")));
    // Asks by cast what IsA answered by id above, and the line after depends on it, as it calls
    // through the cast pointer.
    EXPECT_NE(DynamicCast<NActorEntity>(plain.get()), nullptr);
    // An actor ticks in the fixed step and the late update.
    EXPECT_EQ(DynamicCast<NActorEntity>(plain.get())->GetGroupMask(), kFixedAndLateGroups);

    // The backdrops are entities but not actors, so an id check and a cast are both expected to
    // say no. They share NEntity with NPlainEntity and not its actor base.
    for (const char* backdrop : {"NDialogBackdrop", "NPopupBackdrop", "NDepthBackdrop"})
    {
        std::unique_ptr<NEntity> entity(CreateEngineEntity(Id(backdrop)));
        ASSERT_NE(entity, nullptr) << backdrop;
        EXPECT_TRUE(entity->IsA(NEntity::StaticTypeId())) << backdrop;
        EXPECT_FALSE(entity->IsA(NActorEntity::StaticTypeId())) << backdrop;
        EXPECT_EQ(DynamicCast<NActorEntity>(entity.get()), nullptr) << backdrop;
    }
}

// A plain TEST, because the fixture's SetUp would already have registered the parts before there
// was a log to read.
TEST(EnginePartsLog, TheRegistrationLogsHowManyNamesItRegistered)
{
    TempFolder home;
    // Comes before the logging app is made, so that its log goes into the temporary folder that
    // LogText reads below.
    home.BecomeDataHome();
    ScopedLoggingApp app;
    // Earlier tests in the same process may have filled the registry. Emptying it makes the next
    // call a full registration with the whole count, and that call also fills it again for the
    // tests that follow.
    ClearEngineRegistry();
    RegisterEngineParts();
    EXPECT_NE(ScopedLoggingApp::LogText(home).find("Registered 69 engine component names and 4 entity classes"),
              std::string::npos);
}

TEST_F(EngineParts, TheEntityHooksReachCollisionBasingAndRespawn)
{
    // Compares addresses: the services in force must be the engine's own object, not merely some
    // object that is set.
    EXPECT_EQ(GetEntityServices(), &GetEngineEntityServices());
}
} // namespace
