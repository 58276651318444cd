/*
 * Tests the tables that turn names into engine components and entities, the hooks run when an
 * entity is marked dead, and the neutral answers of the AI controller. A test registers rows of a
 * name and a creator function, then asks for objects by name in another case. The tables and the
 * hook pointer are shared by the whole process, so the fixture resets them around each test. Where
 * logging matters, a temporary data folder and app are set up so that the log can be read back.
 */
#include "entity/EngineRegistry.h"

#include "entity/ComponentAccess.h"
#include "entity/NAIControllerComponent.h"
#include "entity/NDataComponent.h"
#include "entity/NDeleteComponent.h"
#include "entity/NScriptComponent.h"
#include "tests/entity/FakeEntityServices.h"
#include "tests/support/LoggingApp.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// The template gives the class its own type name, so it can be asked for by name and told from a
// plain NEntity.
class TestEntityClass : public NRTTIClass<NEntity, "RegistryTestEntity">
{
};

NEntity* CreateTestEntity()
{
    // The caller owns the new entity. The tests put it in a unique_ptr.
    return new TestEntityClass();
}

// Each test starts and ends with nothing registered and no hooks.
class EngineRegistry : public testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared here as well as in TearDown, since other tests in the same program may have
        // registered names before this one runs.
        ClearEngineRegistry();
        SetEntityServices(nullptr);
    }
    void TearDown() override
    {
        ClearEngineRegistry();
        SetEntityServices(nullptr);
    }
};

TEST_F(EngineRegistry, ANameCreatesNothingAndIsLoggedWhileNothingIsRegistered)
{
    TempFolder home;
    // Done before the app is created, so that the log lines go to the folder that LogText reads.
    home.BecomeDataHome();
    ScopedLoggingApp app;
    NEntity entity;
    EXPECT_EQ(CreateEngineComponent(&entity, Id("Physics")), nullptr);
    EXPECT_EQ(entity.GetComponentMap().GetCount(), 0u);
    const std::string line = "No engine component names are registered: \"Physics\" creates nothing";
    EXPECT_NE(ScopedLoggingApp::LogText(home).find(line), std::string::npos);
}

TEST_F(EngineRegistry, RegisteredRowsCreateTheirClassesWhateverTheCase)
{
    // Two names share one creator, which finds an existing component before it makes a new one.
    static constexpr NComponentRow kRows[] = {
        {"Data", &FindOrCreateComponent<NDataComponent>},
        {"Script", &FindOrCreateComponent<NScriptComponent>},
        {"Scripts", &FindOrCreateComponent<NScriptComponent>},
    };
    RegisterEngineComponents(kRows, std::size(kRows));
    EXPECT_EQ(GetEngineComponentNameCount(), 3u);
    // A second registration of the same rows adds nothing.
    RegisterEngineComponents(kRows, std::size(kRows));
    EXPECT_EQ(GetEngineComponentNameCount(), 3u);

    TempFolder home;
    home.BecomeDataHome();
    ScopedLoggingApp app;
    NEntity entity;
    NComponent* data = CreateEngineComponent(&entity, Id("dATA"));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetTypeId(), NDataComponent::StaticTypeId());
    NComponent* script = CreateEngineComponent(&entity, Id("Script"));
    ASSERT_NE(script, nullptr);
    // The second name gives back the component the first one made. Three successful requests
    // therefore leave two components in the map.
    EXPECT_EQ(CreateEngineComponent(&entity, Id("SCRIPTS")), script);
    // A name no row holds is not an engine name: nothing, and no complaint.
    EXPECT_EQ(CreateEngineComponent(&entity, Id("Physics")), nullptr);
    EXPECT_EQ(entity.GetComponentMap().GetCount(), 2u);
    // The complaint is kept for an empty registry. With rows present, an unknown name returns null
    // without a log line.
    EXPECT_EQ(ScopedLoggingApp::LogText(home).find("creates nothing"), std::string::npos);
}

TEST_F(EngineRegistry, TheEntityCreatorBuildsNEntityAndRegisteredClassesOnly)
{
    // NEntity itself needs no row, while the test class gives null until its row is registered.
    std::unique_ptr<NEntity> plain(CreateEngineEntity(NEntity::StaticTypeId()));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetTypeId(), NEntity::StaticTypeId());
    EXPECT_EQ(CreateEngineEntity(Id("RegistryTestEntity")), nullptr);

    static constexpr NEntityClassRow kClasses[] = {{"RegistryTestEntity", &CreateTestEntity}};
    RegisterEngineEntityClasses(kClasses, std::size(kClasses));
    EXPECT_EQ(GetEngineEntityClassCount(), 1u);
    std::unique_ptr<NEntity> entity(CreateEngineEntity(Id("registrytestentity")));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetTypeId(), Id("RegistryTestEntity"));
    EXPECT_EQ(CreateEngineEntity(Id("NPlainEntity")), nullptr);
}

// The hook lambdas capture nothing, so they record into these globals, which the test clears
// first.
std::vector<NEntity*> gDisabled;
std::vector<NEntity*> gReleased;

TEST_F(EngineRegistry, MarkingAnEntityDeadRunsTheCollisionAndBasingHooks)
{
    gDisabled.clear();
    gReleased.clear();
    FakeEntityServices hooks;
    hooks.disableCollision = [](NEntity* entity) { gDisabled.push_back(entity); };
    hooks.releaseBasing = [](NEntity* entity) { gReleased.push_back(entity); };
    // The services are held by pointer and hooks is a local, so the pointer is set back to null
    // before the test ends.
    SetEntityServices(&hooks);
    NEntity entity;
    CreateComponent<NDeleteComponent>(&entity)->Delete(false);
    EXPECT_EQ(gDisabled, std::vector<NEntity*>{&entity});
    EXPECT_EQ(gReleased, std::vector<NEntity*>{&entity});

    // Without hooks the entity is still marked dead.
    SetEntityServices(nullptr);
    NEntity other;
    NDeleteComponent* deletion = CreateComponent<NDeleteComponent>(&other);
    deletion->Delete(false);
    EXPECT_TRUE(deletion->IsDead());
    // Still the one entry from the first entity: no hook ran for the second.
    EXPECT_EQ(gDisabled.size(), 1u);
}

TEST_F(EngineRegistry, TheAIControllerGivesNoInput)
{
    NAIControllerComponent controller;
    // The null name is included, so a control without a name must also read as no input.
    const NHashedString controls[] = {Id("MoveForward"), Id("Jump"), gNullNameId};
    for (NHashedString control : controls)
    {
        EXPECT_EQ(controller.GetControlValue(Id("Game"), control), 0.0f);
        EXPECT_FALSE(controller.IsControlPressed(Id("Game"), control));
        EXPECT_FALSE(controller.IsControlReleased(Id("Game"), control));
        EXPECT_FALSE(controller.IsControlHeld(Id("Game"), control));
        // Up is false although held is false as well: the controller does not derive one from the
        // other.
        EXPECT_FALSE(controller.IsControlUp(Id("Game"), control));
        EXPECT_FALSE(controller.IsControlPressedRepeat(Id("Game"), control));
    }
    EXPECT_EQ(controller.GetComponentName(), Id("AIController"));
    EXPECT_TRUE(controller.IsA(Id("NControllerComponent")));
}
} // namespace
