#include "programs/common/EngineServices.h"

#include "components/GameplayAppServices.h"
#include "data/NStreamMgr.h"
#include "entity/EntityHooks.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "physics/CollisionContactHooks.h"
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
    NCollisionContactHooks* contacts = GetCollisionContactHooks();
    NEntityHooks* entities = GetEntityHooks();
    NScriptServices script = GetScriptServices();
    NVerbServices verbs = GetVerbServices();

    ~InstalledServices()
    {
        SetEntityHooks(entities);
        SetCollisionContactHooks(contacts);
        SetPhysicsAppServices(physics);
        SetGameplayAppServices(gameplay);
        SetDialogServices(dialogs);
        GetScriptServices() = script;
        GetVerbServices() = verbs;
    }
};

struct MissingCase
{
    const char* name;
    void (*remove)();
};

// Each boundary, left out the way a program that forgot to fill it would.
const MissingCase kMissing[] = {
    {"NPhysicsAppServices", [] { SetPhysicsAppServices(nullptr); }},
    {"NGameplayAppServices", [] { SetGameplayAppServices(nullptr); }},
    {"NDialogServices", [] { SetDialogServices(nullptr); }},
    {"NCollisionContactHooks", [] { SetCollisionContactHooks(nullptr); }},
    {"NEntityHooks", [] { SetEntityHooks(nullptr); }},
    {"NAppScriptServices", [] { GetScriptServices().app = nullptr; }},
    {"NPhysicsScriptServices", [] { GetScriptServices().physics = nullptr; }},
    {"NContactScriptServices", [] { GetScriptServices().contact = nullptr; }},
    {"NGameplayScriptServices", [] { GetScriptServices().gameplay = nullptr; }},
    {"NAppVerbServices", [] { GetVerbServices().app = nullptr; }},
    {"NAudioVerbServices", [] { GetVerbServices().audio = nullptr; }},
    {"NHealthVerbServices", [] { GetVerbServices().health = nullptr; }},
    {"NContactVerbServices", [] { GetVerbServices().contact = nullptr; }},
    {"NGameplayVerbServices", [] { GetVerbServices().gameplay = nullptr; }},
    {"NAnimationVerbServices", [] { GetVerbServices().animation = nullptr; }},
    {"NAIVerbServices", [] { GetVerbServices().ai = nullptr; }},
    {"NDialogVerbServices", [] { GetVerbServices().dialog = nullptr; }},
    {"NPhysicsVerbServices", [] { GetVerbServices().physics = nullptr; }},
};

class EngineServicesStart : public AppTest
{
protected:
    ~EngineServicesStart() override { NStreamMgr::DestroyInstance(); }

    InstalledServices mKept;
};

TEST_F(EngineServicesStart, TheProgramFillsEveryBoundary)
{
    RegisterEngineParts();
    InstallEngineServices();
    EXPECT_EQ(FindMissingEngineService(), nullptr);
    // Installing again changes nothing.
    NPhysicsAppServices* physics = GetPhysicsAppServices();
    NGameplayAppServices* gameplay = GetGameplayAppServices();
    NDialogServices* dialogs = GetDialogServices();
    NCollisionContactHooks* contacts = GetCollisionContactHooks();
    InstallEngineServices();
    EXPECT_EQ(GetPhysicsAppServices(), physics);
    EXPECT_EQ(GetGameplayAppServices(), gameplay);
    EXPECT_EQ(GetDialogServices(), dialogs);
    EXPECT_EQ(GetCollisionContactHooks(), contacts);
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
        missing.remove();
        EXPECT_STREQ(FindMissingEngineService(), missing.name);

        NCoreApp::DestroyInstance(false);
        NConfigVarMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        TestGame* game = MakeGame();
        RequireEngineServices(*game);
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
