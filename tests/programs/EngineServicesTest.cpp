#include "programs/common/EngineServices.h"

#include "app/NAppServices.h"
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
#include "tests/support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// What every boundary holds, put back after each test.
struct InstalledServices
{
    // The initialisers read the globals while the object is being built, so it has to exist before
    // a test installs or removes anything.
    NPhysicsAppServices* physics = GetPhysicsAppServices();
    NGameplayAppServices* gameplay = GetGameplayAppServices();
    NDialogServices* dialogs = GetDialogServices();
    NCollisionContactServices* contacts = GetCollisionContactServices();
    NEntityServices* entities = GetEntityServices();
    NControlAppServices* controls = GetControlAppServices();
    // Script and verb services are kept as whole structs, not as one pointer, because the tests
    // set single fields of them to null.
    NScriptServices script = GetScriptServices();
    NVerbServices verbs = GetVerbServices();

    ~InstalledServices()
    {
        SetEntityServices(entities);
        SetCollisionContactServices(contacts);
        SetPhysicsAppServices(physics);
        SetGameplayAppServices(gameplay);
        SetDialogServices(dialogs);
        // The getter hands out a reference, so this assignment overwrites the live struct and
        // brings back every field at once, including one that a removal set to null.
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
    // Each "this" converts to the interface type of the field it fills, so the five pointers may
    // differ in address. The control interface is not among them: a test installs it through
    // SetControlAppServices. The pointers refer to this very object, so a copy of the struct would
    // still lead here.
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
    bool GetString(NHashedString, NHashedString, NHashedString, NString&) override { return false; }

    NConsoleSubsystems subsystems;
};

// The application's service table as the program fills it, from stand-ins.
struct AppTableStandIns final : NStockMenuServices, NOnlineServices
{
    AppTableStandIns()
    {
        // The list is positional and must follow the field order of NAppServices. The two "this"
        // entries are the interfaces this struct implements itself: the stock menus in second
        // place and the online services next to last. It is filled in the constructor body because
        // the fakes it calls Use() on are members, which are complete by then.
        table = {menus.Use(),       this,         cinematics.Use(), console.Use(), input.Use(),
                 controllers.Use(), keys.Use(),   controls.Use(),   recorder.Use(), audio.Use(),
                 localization.Use(), render.Use(), materials.Use(),  assets.Use(),  cameras.Use(),
                 this,              entities.Use()};
    }

    NMenu* CreateMenu(int32_t, bool) override { return nullptr; }
    ConfirmationMenu* CreateConfirmationMenu(bool) override { return nullptr; }
    TextEntryMenu* CreateTextEntryMenu(bool) override { return nullptr; }
    NMenu* CreateBindingsMenu(NHashedString, NHashedString) override { return nullptr; }
    int32_t RunningRequests() override { return 0; }
    void DeliverReplies() override {}
    void BeginServiceRequest(NBaseGame&, const NStringMap&, NServiceReplyHandler) override {}
    void PostServiceAction(NBaseGame&, const NString&) override {}

    FakeMenus menus;
    FakeCinematics cinematics;
    FakeConsole console;
    FakeInput input;
    FakeControllers controllers;
    FakeKeys keys;
    FakeControls controls;
    FakeRecorder recorder;
    FakeAudio audio;
    FakeLocalization localization;
    FakeRender render;
    FakeMaterials materials;
    FakeAssets assets;
    FakeCameras cameras;
    FakeEntities entities;
    NAppServices table;
};

// One way to leave a program incomplete. The removal gets both tables by reference and changes
// either one field in them or one global.
struct MissingCase
{
    // Serves as the trace label, as the exact result expected from FindMissingEngineService and as
    // the name quoted in the error message, so it must match the engine's spelling.
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; whatever they change
    // comes in as an argument or is global.
    void (*remove)(NAppServices& app, NConsoleSubsystems& console);
};

// Each boundary, left out the way a program that forgot to fill it would.
const MissingCase kMissing[] = {
    {"NPhysicsAppServices", [](NAppServices&, NConsoleSubsystems&) { SetPhysicsAppServices(nullptr); }},
    {"NGameplayAppServices", [](NAppServices&, NConsoleSubsystems&) { SetGameplayAppServices(nullptr); }},
    {"NDialogServices", [](NAppServices&, NConsoleSubsystems&) { SetDialogServices(nullptr); }},
    {"NCollisionContactServices", [](NAppServices&, NConsoleSubsystems&) { SetCollisionContactServices(nullptr); }},
    {"NEntityServices", [](NAppServices&, NConsoleSubsystems&) { SetEntityServices(nullptr); }},
    {"NAppScriptServices", [](NAppServices&, NConsoleSubsystems&) { GetScriptServices().app = nullptr; }},
    {"NPhysicsScriptServices", [](NAppServices&, NConsoleSubsystems&) { GetScriptServices().physics = nullptr; }},
    {"NContactScriptServices", [](NAppServices&, NConsoleSubsystems&) { GetScriptServices().contact = nullptr; }},
    {"NGameplayScriptServices", [](NAppServices&, NConsoleSubsystems&) { GetScriptServices().gameplay = nullptr; }},
    {"NAppVerbServices", [](NAppServices&, NConsoleSubsystems&) { GetVerbServices().app = nullptr; }},
    {"NAudioVerbServices", [](NAppServices&, NConsoleSubsystems&) { GetVerbServices().audio = nullptr; }},
    {"NHealthVerbServices", [](NAppServices&, NConsoleSubsystems&) { GetVerbServices().health = nullptr; }},
    {"NContactVerbServices", [](NAppServices&, NConsoleSubsystems&) { GetVerbServices().contact = nullptr; }},
    {"NGameplayVerbServices", [](NAppServices&, NConsoleSubsystems&) { GetVerbServices().gameplay = nullptr; }},
    {"NAnimationVerbServices", [](NAppServices&, NConsoleSubsystems&) { GetVerbServices().animation = nullptr; }},
    {"NAIVerbServices", [](NAppServices&, NConsoleSubsystems&) { GetVerbServices().ai = nullptr; }},
    {"NDialogVerbServices", [](NAppServices&, NConsoleSubsystems&) { GetVerbServices().dialog = nullptr; }},
    {"NPhysicsVerbServices", [](NAppServices&, NConsoleSubsystems&) { GetVerbServices().physics = nullptr; }},
    {"NControlAppServices", [](NAppServices&, NConsoleSubsystems&) { SetControlAppServices(nullptr); }},
    {"NLocalizationConsoleServices",
     [](NAppServices&, NConsoleSubsystems& console) { console.localization = nullptr; }},
    {"NMenuConsoleServices", [](NAppServices&, NConsoleSubsystems& console) { console.menus = nullptr; }},
    {"NRenderConsoleServices", [](NAppServices&, NConsoleSubsystems& console) { console.render = nullptr; }},
    {"NInputConsoleServices", [](NAppServices&, NConsoleSubsystems& console) { console.input = nullptr; }},
    {"NOnlineConsoleServices", [](NAppServices&, NConsoleSubsystems& console) { console.online = nullptr; }},
    {"NMenuServices", [](NAppServices& app, NConsoleSubsystems&) { app.menus = nullptr; }},
    {"NStockMenuServices", [](NAppServices& app, NConsoleSubsystems&) { app.stockMenus = nullptr; }},
    {"NCinematicServices", [](NAppServices& app, NConsoleSubsystems&) { app.cinematics = nullptr; }},
    {"NConsoleServices", [](NAppServices& app, NConsoleSubsystems&) { app.console = nullptr; }},
    {"NInputServices", [](NAppServices& app, NConsoleSubsystems&) { app.input = nullptr; }},
    {"NControllerServices", [](NAppServices& app, NConsoleSubsystems&) { app.controllers = nullptr; }},
    {"NKeyServices", [](NAppServices& app, NConsoleSubsystems&) { app.keys = nullptr; }},
    {"NControlServices", [](NAppServices& app, NConsoleSubsystems&) { app.controls = nullptr; }},
    {"NRecorderServices", [](NAppServices& app, NConsoleSubsystems&) { app.recorder = nullptr; }},
    {"NAudioServices", [](NAppServices& app, NConsoleSubsystems&) { app.audio = nullptr; }},
    {"NLocalizationServices", [](NAppServices& app, NConsoleSubsystems&) { app.localization = nullptr; }},
    {"NRenderServices", [](NAppServices& app, NConsoleSubsystems&) { app.render = nullptr; }},
    {"NEngineMaterialServices", [](NAppServices& app, NConsoleSubsystems&) { app.materials = nullptr; }},
    {"NEngineAssetServices", [](NAppServices& app, NConsoleSubsystems&) { app.assets = nullptr; }},
    {"NCameraServices", [](NAppServices& app, NConsoleSubsystems&) { app.cameras = nullptr; }},
    {"NOnlineServices", [](NAppServices& app, NConsoleSubsystems&) { app.online = nullptr; }},
    {"NEntityLifecycleServices", [](NAppServices& app, NConsoleSubsystems&) { app.entities = nullptr; }},
};

class EngineServicesStart : public AppTest
{
protected:
    ~EngineServicesStart() override
    {
        // The game goes before the stand-ins its table points at.
        NCoreApp::DestroyInstance(false);
        NStreamMgr::DestroyInstance();
    }

    InstalledServices mKept;
    SubsystemStandIns mStandIns;
    AppTableStandIns mTable;
};

TEST_F(EngineServicesStart, TheProgramFillsEveryBoundary)
{
    // The test supplies the control services itself. They are set before the install here and
    // after it in the last test, and the check has to pass either way.
    SetControlAppServices(&mStandIns);
    RegisterEngineParts();
    InstallEngineServices();
    EXPECT_EQ(FindMissingEngineService(mTable.table, mStandIns.subsystems), nullptr);
    // Installing again changes nothing.
    NPhysicsAppServices* physics = GetPhysicsAppServices();
    NGameplayAppServices* gameplay = GetGameplayAppServices();
    NDialogServices* dialogs = GetDialogServices();
    NCollisionContactServices* contacts = GetCollisionContactServices();
    InstallEngineServices();
    // Comparing addresses catches a second install that builds new objects, even if those would
    // behave the same.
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
    // Both entities live on the stack, so they are destroyed before the fixture puts the previous
    // services back.
    NEntity player;
    NEntity bare;
    NPopupComponent* popup = CreateComponent<NPopupComponent>(&player);
    // One entry gives the count something to fall from, 1 to 0; with an empty list the check below
    // would pass even if nothing had been cleared.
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
        // The previous pass may have left a global null, so each pass installs everything again.
        // Without this, a later pass could report the earlier gap instead of its own.
        RegisterEngineParts();
        InstallEngineServices();
        SetControlAppServices(&mStandIns);
        NConsoleSubsystems console = mStandIns.subsystems;
        NAppServices table = mTable.table;
        missing.remove(table, console);
        // Exactly one service is absent here, so the answer does not depend on the order in which
        // the check visits them.
        EXPECT_STREQ(FindMissingEngineService(table, console), missing.name);

        // The game outlives run(), as the window check at the end of the loop shows, so the one
        // from the previous pass is destroyed here. The fixture's destructor deals with the last
        // one.
        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        TestGame* game = MakeGame();
        // The incomplete table has to be in the game before RequireEngineServices looks at it.
        game->GetServices() = table;
        RequireEngineServices(*game, console);
        // Capturing starts only after RequireEngineServices has returned, so the message has to be
        // written by run().
        testing::internal::CaptureStderr();
        int code = 0;
        {
            // The inner braces limit the keeper to the run itself; it is gone before the output is
            // compared and the next pass begins.
            NameRegistryKeeper names; // the run's teardown frees the registry
            code = game->run("");
        }
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, 1);
        // For the "NKeyServices" case this gives: Error: The program was built without the
        // engine's services "NKeyServices". The text is searched for within the output, so other
        // lines around it do no harm.
        const std::string message = std::string("Error: The program was built without the engine's services \"") +
                                    missing.name + "\". It cannot run without them: install the game again.\n";
        EXPECT_NE(said.find(message), std::string::npos) << said;
        EXPECT_EQ(game->GetWindow(), nullptr);
    }
}
} // namespace
