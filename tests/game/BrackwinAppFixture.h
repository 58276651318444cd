#pragma once
// A fresh game application in a temporary user folder for each test; the
// extension chains, the game's tables, the script and physics services and
// the singletons the test fills are put back afterwards.

#include "audio/NAudioMgr.h"
#include "components/GameplayAppServices.h"
#include "data/NConfigVar.h"
#include "data/NDefCache.h"
#include "data/NSaveMgr.h"
#include "data/NStreamMgr.h"
#include "entity/CommandText.h"
#include "entity/CreatorChains.h"
#include "entity/EntitySpawn.h"
#include "entity/ScriptServices.h"
#include "entity/ScriptValue.h"
#include "entity/VerbServices.h"
#include "game/BrackwinApp.h"
#include "game/GameCamera.h"
#include "game/GameChains.h"
#include "programs/common/EngineParts.h"
#include "programs/common/EngineServices.h"
#include "input/NControlMgr.h"
#include "physics/CollisionContactServices.h"
#include "physics/NCollisionMgr.h"
#include "physics/PhysicsAppServices.h"
#include "physics/UnitConversion.h"
#include "render/NRenderGroup.h"
#include "tests/support/NameRegistryKeeper.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>

inline NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

class TestBrackwinApp : public BrackwinApp
{
public:
    // The tests add the packages they read themselves: none is required.
    void addStreamSources() override {}
    void SetPlayer(NEntity* player) { mPlayer = player; }
    void SetWorld(NEntity* world) { mWorld = world; }
    // A window of the chosen resolution.
    void SetWindowSize(int32_t width, int32_t height) { SetScreenSizes(width, height, width, height); }
    // The chosen resolution, drawn into targets of its size, and the window
    // the final picture is fitted into (a display in fullscreen).
    void SetScreenSizes(int32_t chosenWidth, int32_t chosenHeight, int32_t windowWidth, int32_t windowHeight)
    {
        mChosenWidth = chosenWidth;
        mChosenHeight = chosenHeight;
        mWindowWidth = windowWidth;
        mWindowHeight = windowHeight;
    }

    // Keys as loading the version file registers them, ignoring case: parsing
    // in memory keeps case, and a spelling such as "version" entered earlier in
    // the process would otherwise give its own ids.
    void LoadVersionText(const char* text)
    {
        NIniFile parsed;
        parsed.Parse(text, static_cast<uint32_t>(strlen(text)));
        mVersionInfo.Parse("", 0);
        for (auto* section = parsed.GetSections().GetFirst(); section != nullptr; section = section->Successor())
        {
            NIniFile::KeyMap& keys = mVersionInfo.GetSection(section->GetKey().MakeCaseInsensitive());
            for (auto* key = section->GetValue().GetFirst(); key != nullptr; key = key->Successor())
                keys.Set(key->GetKey().MakeCaseInsensitive(), key->GetValue());
        }
    }
    // The names cached by earlier tests keep their meaning after the registry is freed.
    void Teardown()
    {
        NameRegistryKeeper names;
        DestroyEngineSubsystems(true);
    }
};

class BrackwinAppTest : public ::testing::Test
{
protected:
    BrackwinAppTest()
        : mEntityCreators(EntityCreatorList.GetCount()), mComponentCreators(ComponentCreatorList.GetCount()),
          mVerbHandlers(VerbHandlerList.GetCount()), mConditionHandlers(ConditionHandlerList.GetCount()),
          mMaterialCreators(MaterialCreatorList.GetCount()), mUnitConverters(gUnitConverters.GetCount()),
          mScriptServices(GetScriptServices()), mVerbServices(GetVerbServices()),
          mContactHooks(GetCollisionContactServices()), mPhysicsServices(GetPhysicsAppServices()),
          mGameplayServices(GetGameplayAppServices())
    {
        mHome.BecomeDataHome();
        RegisterEngineParts();
        InstallEngineServices();
        mApp = new TestBrackwinApp();
    }

    ~BrackwinAppTest() override
    {
        ReleaseDeferredCommands();
        EntityCreatorList.SetCount(mEntityCreators);
        ComponentCreatorList.SetCount(mComponentCreators);
        VerbHandlerList.SetCount(mVerbHandlers);
        ConditionHandlerList.SetCount(mConditionHandlers);
        MaterialCreatorList.SetCount(mMaterialCreators);
        gUnitConverters.SetCount(mUnitConverters);
        RenderGroupCallbackMap.Clear();
        gGameEntityRegistry.Clear();
        gGameComponentRegistry.Clear();
        gGameVerbRegistry.Clear();
        gGameConditionRegistry.Clear();
        gGameMaterialRegistry.Clear();
        GetGameCameraAccess() = NGameCameraAccess();
        ClearTextFilters();
        ScriptValueHookList = NScriptValueHooks();
        GetScriptServices() = mScriptServices;
        GetVerbServices() = mVerbServices;
        SetCollisionContactServices(mContactHooks);
        SetPhysicsAppServices(mPhysicsServices);
        SetGameplayAppServices(mGameplayServices);
        SetEntitySpawnedHook(nullptr);
        SetEntityDeletedHook(nullptr);
        NCoreApp::DestroyInstance(false);
        NSaveMgr::DestroyInstance();
        NStreamMgr::DestroyInstance();
        NConfigVarMgr::DestroyInstance();
        NCollisionMgr::DestroyInstance();
        NControlMgr::DestroyInstance();
        NAudioMgr::DestroyInstance();
    }

    TempFolder mHome;
    TestBrackwinApp* mApp = nullptr;

private:
    uint32_t mEntityCreators;
    uint32_t mComponentCreators;
    uint32_t mVerbHandlers;
    uint32_t mConditionHandlers;
    uint32_t mMaterialCreators;
    uint32_t mUnitConverters;
    NScriptServices mScriptServices;
    NVerbServices mVerbServices;
    NCollisionContactServices* mContactHooks;
    NPhysicsAppServices* mPhysicsServices;
    NGameplayAppServices* mGameplayServices;
};
