#include "programs/common/EngineServices.h"

#include "app/NConsoleCommands.h"
#include "components/GameplayAppServices.h"
#include "components/NPopupComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "data/NStreamMgr.h"
#include "entity/EntityServices.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "input/ControlAppServices.h"
#include "physics/CollisionContactServices.h"
#include "physics/PhysicsAppServices.h"
#include "programs/common/EngineParts.h"
#include "ui/DialogServices.h"
#include "tests/app/AppTestSupport.h"
#include "tests/support/NameRegistryKeeper.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// What every boundary holds, put back after each test.
struct InstalledServices
{
    NPhysicsAppServices* physics = GetPhysicsAppServices();
    NGameplayAppServices* gameplay = GetGameplayAppServices();
    NDialogServices* dialogs = GetDialogServices();
    NCollisionContactServices* contacts = GetCollisionContactServices();
    NEntityServices* entities = GetEntityServices();
    NControlAppServices* controls = GetControlAppServices();
    NScriptServices script = GetScriptServices();
    NVerbServices verbs = GetVerbServices();

    ~InstalledServices()
    {
        SetEntityServices(entities);
        SetCollisionContactServices(contacts);
        SetPhysicsAppServices(physics);
        SetGameplayAppServices(gameplay);
        SetDialogServices(dialogs);
        GetScriptServices() = script;
        GetVerbServices() = verbs;
        SetControlAppServices(controls);
    }
};

// What the program's start-up fills beside the console: the console's
// subsystems and the input system's answers to the control registry.
struct SubsystemStandIns final : NLocalizationConsoleServices,
                                 NMenuConsoleServices,
                                 NRenderConsoleServices,
                                 NInputConsoleServices,
                                 NOnlineConsoleServices,
                                 NControlAppServices
{
    SubsystemStandIns() { subsystems = {this, this, this, this, this}; }

    void ListStringFiles(NArray<NString>&) override {}
    void ExportCsv() override {}
    NString ImportCsv() override { return NString(); }
    float LocalizedFraction(int32_t&, int32_t&) override { return 0.0f; }
    void WordCounts(int32_t&, int32_t&) override {}
    void OpenTextEntryMenu(const char*) override {}
    void RequestRenderTargetCapture() override {}
    void ClearDeviceTranslations() override {}
    void ExportDeviceTranslations() override {}
    void CreateServiceEvent(NConsoleCommands&) override {}
    void SetUpDefaultBindings() override {}
    void InputKindChanged() override {}
    bool GetString(const char*, const char*, const char*, NString&) override { return false; }

    NConsoleSubsystems subsystems;
};

struct MissingCase
{
    const char* name;
    void (*remove)(NConsoleSubsystems& console);
};

// Each boundary, left out the way a program that forgot to fill it would.
const MissingCase kMissing[] = {
    {"NPhysicsAppServices", [](NConsoleSubsystems&) { SetPhysicsAppServices(nullptr); }},
    {"NGameplayAppServices", [](NConsoleSubsystems&) { SetGameplayAppServices(nullptr); }},
    {"NDialogServices", [](NConsoleSubsystems&) { SetDialogServices(nullptr); }},
    {"NCollisionContactServices", [](NConsoleSubsystems&) { SetCollisionContactServices(nullptr); }},
    {"NEntityServices", [](NConsoleSubsystems&) { SetEntityServices(nullptr); }},
    {"NAppScriptServices", [](NConsoleSubsystems&) { GetScriptServices().app = nullptr; }},
    {"NPhysicsScriptServices", [](NConsoleSubsystems&) { GetScriptServices().physics = nullptr; }},
    {"NContactScriptServices", [](NConsoleSubsystems&) { GetScriptServices().contact = nullptr; }},
    {"NGameplayScriptServices", [](NConsoleSubsystems&) { GetScriptServices().gameplay = nullptr; }},
    {"NAppVerbServices", [](NConsoleSubsystems&) { GetVerbServices().app = nullptr; }},
    {"NAudioVerbServices", [](NConsoleSubsystems&) { GetVerbServices().audio = nullptr; }},
    {"NHealthVerbServices", [](NConsoleSubsystems&) { GetVerbServices().health = nullptr; }},
    {"NContactVerbServices", [](NConsoleSubsystems&) { GetVerbServices().contact = nullptr; }},
    {"NGameplayVerbServices", [](NConsoleSubsystems&) { GetVerbServices().gameplay = nullptr; }},
    {"NAnimationVerbServices", [](NConsoleSubsystems&) { GetVerbServices().animation = nullptr; }},
    {"NAIVerbServices", [](NConsoleSubsystems&) { GetVerbServices().ai = nullptr; }},
    {"NDialogVerbServices", [](NConsoleSubsystems&) { GetVerbServices().dialog = nullptr; }},
    {"NPhysicsVerbServices", [](NConsoleSubsystems&) { GetVerbServices().physics = nullptr; }},
    {"NControlAppServices", [](NConsoleSubsystems&) { SetControlAppServices(nullptr); }},
    {"NLocalizationConsoleServices", [](NConsoleSubsystems& console) { console.localization = nullptr; }},
    {"NMenuConsoleServices", [](NConsoleSubsystems& console) { console.menus = nullptr; }},
    {"NRenderConsoleServices", [](NConsoleSubsystems& console) { console.render = nullptr; }},
    {"NInputConsoleServices", [](NConsoleSubsystems& console) { console.input = nullptr; }},
    {"NOnlineConsoleServices", [](NConsoleSubsystems& console) { console.online = nullptr; }},
};

class EngineServicesStart : public AppTest
{
protected:
    ~EngineServicesStart() override { NStreamMgr::DestroyInstance(); }

    InstalledServices mKept;
    SubsystemStandIns mStandIns;
};

TEST_F(EngineServicesStart, TheProgramFillsEveryBoundary)
{
    SetControlAppServices(&mStandIns);
    RegisterEngineParts();
    InstallEngineServices();
    EXPECT_EQ(FindMissingEngineService(mStandIns.subsystems), nullptr);
    // Installing again changes nothing.
    NPhysicsAppServices* physics = GetPhysicsAppServices();
    NGameplayAppServices* gameplay = GetGameplayAppServices();
    NDialogServices* dialogs = GetDialogServices();
    NCollisionContactServices* contacts = GetCollisionContactServices();
    InstallEngineServices();
    EXPECT_EQ(GetPhysicsAppServices(), physics);
    EXPECT_EQ(GetGameplayAppServices(), gameplay);
    EXPECT_EQ(GetDialogServices(), dialogs);
    EXPECT_EQ(GetCollisionContactServices(), contacts);
}

// Starting a dialog empties the player's pop-up texts, as the pop-up
// component says; an entity without one is left alone.
TEST_F(EngineServicesStart, TheDialogServicesEmptyAnEntitysPopups)
{
    RegisterEngineParts();
    InstallEngineServices();
    NEntity player;
    NEntity bare;
    NPopupComponent* popup = CreateComponent<NPopupComponent>(&player);
    popup->Entries.Add(NTextEntry{NString("Pocketed!"), 1.0f});
    EXPECT_TRUE(GetDialogServices()->ClearPopups(&player));
    EXPECT_EQ(popup->Entries.GetCount(), 0u);
    EXPECT_FALSE(GetDialogServices()->ClearPopups(&bare));
}

// A boundary left empty would leave its features silently dead (a ball that
// never moves): start-up ends with a box naming it and exit code 1.
TEST_F(EngineServicesStart, AMissingBoundaryEndsStartUpNamingIt)
{
    for (const MissingCase& missing : kMissing)
    {
        SCOPED_TRACE(missing.name);
        RegisterEngineParts();
        InstallEngineServices();
        SetControlAppServices(&mStandIns);
        NConsoleSubsystems console = mStandIns.subsystems;
        missing.remove(console);
        EXPECT_STREQ(FindMissingEngineService(console), missing.name);

        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        TestGame* game = MakeGame();
        RequireEngineServices(*game, console);
        testing::internal::CaptureStderr();
        int code = 0;
        {
            NameRegistryKeeper names; // the run's teardown frees the registry
            code = game->run("");
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1);
        const std::string message = std::string("Error: The program was built without the engine's services \"") +
                                    missing.name + "\". It cannot run without them: install the game again.\n";
        EXPECT_NE(said.find(message), std::string::npos) << said;
        EXPECT_EQ(game->GetWindow(), nullptr);
    }
}
} // namespace
