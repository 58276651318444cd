/*
 * Swaps the global services, verb lists and condition lists for test versions in SetUp and
 * restores them in TearDown. Tests write definitions, spawn entities from them, run command lines
 * and advance time with Step; the results are read back through Notes, World and the entities
 * themselves. The hooks are lambdas without captures, so what they share is held in static
 * members, which makes SetUp responsible for clearing it before each test.
 */
#pragma once
// Fixture for gameplay component tests: entities spawned from NDD-XML
// definitions (their bodies are real spatial, facing, collision and physics
// components), the engine's verbs and conditions with the physics, contact
// and gameplay services installed as the program installs them, a "note"
// verb that records what runs, a test clock, camera and player for the
// application services, sprites without a renderer, and blocking meshes in
// the collision world. Everything is put back.

#include "components/ContactComponentServices.h"
#include "components/GameplayAppServices.h"
#include "components/GameplayScriptServices.h"
#include "components/NCameraShake.h"
#include "components/NSpriteComponent.h"
#include "core/NTickMgr.h"
#include "entity/CommandText.h"
#include "entity/EngineVerbs.h"
#include "entity/ScriptCondition.h"
#include "entity/ScriptEvents.h"
#include "entity/ScriptServices.h"
#include "entity/NRenderObject.h"
#include "entity/VerbServices.h"
#include "programs/common/EngineParts.h"
#include "physics/CollisionContactServices.h"
#include "physics/NCollisionMgr.h"
#include "physics/PhysicsScriptServices.h"
#include "tests/components/FakeGameplayAppServices.h"
#include "tests/physics/FakePhysicsAppServices.h"
#include "tests/entity/EntityTestFixture.h"
#include "tests/entity/NddXmlDefinition.h"
#include "tests/physics/CollisionTestSupport.h"
#include "tests/support/ScriptServiceFakes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What the installed hooks read and write. A test sets the clocks, camera and player here, and
// finds the added objects and checkpoint hints in the order they were reported.
struct GameplayTestWorld
{
    float fixedTime = 0.0f;
    float renderTime = 0.0f;
    NCamera* camera = nullptr;
    NHandle player;
    std::vector<NEntity*> objects;
    std::vector<std::string> hints;
};

class GameplayTestFixture : public EntityTestFixture
{
protected:
    void SetUp() override
    {
        EntityTestFixture::SetUp();
        RegisterEngineParts();
        NCollisionMgr::DestroyInstance();
        // The lists are copied before they are emptied, and TearDown assigns the copies back.
        // After that only the engine's verbs and "note" are known to a test.
        mVerbs = VerbHandlerList;
        mConditions = ConditionHandlerList;
        VerbHandlerList.RemoveAll();
        VerbHandlerList.Add(&DispatchEngineVerb);
        VerbHandlerList.Add(&NoteVerb);
        ConditionHandlerList.RemoveAll();
        ConditionHandlerList.Add(&EvaluateEngineCondition);
        mScriptServices = GetScriptServices();
        mVerbServices = GetVerbServices();
        mAppServices = GetGameplayAppServices();
        mPhysicsServices = GetPhysicsAppServices();
        mHooks = GetCollisionContactServices();
        mSpriteMaker = GetSpriteMaker();
        // The tables are blanked before anything is installed, so nothing from the surrounding
        // program remains. InstallWorld puts its app entry into the script table, so blanking
        // later would wipe it.
        GetScriptServices() = NScriptServices();
        GetVerbServices() = NVerbServices();
        // Assigning a new object empties slots that an earlier test filled. This must come before
        // InstallWorld, which fills some of them again.
        sGameplay = FakeGameplayAppServices();
        SetGameplayAppServices(&sGameplay);
        sPhysics = FakePhysicsAppServices();
        SetPhysicsAppServices(&sPhysics);
        InstallPhysicsScriptServices();
        InstallContactComponentServices();
        SetCollisionContactServices(&GetContactComponentServices());
        InstallGameplayScriptServices();
        sWorld = GameplayTestWorld();
        sNotes.clear();
        InstallWorld();
        ResetCameraShake();
        ReleaseDeferredCommands();
    }

    void TearDown() override
    {
        // Entities are torn down while the test's services are still installed, so whatever their
        // removal calls lands in the fakes. The globals are restored only afterwards.
        ReleaseDeferredCommands();
        EntityTestFixture::TearDown();
        mMeshes.clear();
        NCollisionMgr::DestroyInstance();
        GetSpriteMaker() = mSpriteMaker;
        GetScriptServices() = mScriptServices;
        GetVerbServices() = mVerbServices;
        SetGameplayAppServices(mAppServices);
        SetPhysicsAppServices(mPhysicsServices);
        SetCollisionContactServices(mHooks);
        VerbHandlerList = mVerbs;
        ConditionHandlerList = mConditions;
        ResetCameraShake();
    }

    NEntity* SpawnXml(const char* fileName, std::string_view xml, uint32_t guid = kNoSpawnGuid)
    {
        WriteNddXmlDefinition(mFolder, fileName, xml);
        return Spawn({fileName}, guid);
    }

    // Writes a definition without spawning it, for tests in which something else does the spawning
    // by name.
    void Define(const char* fileName, std::string_view xml) const { WriteNddXmlDefinition(mFolder, fileName, xml); }

    static void Run(const char* line, NHandle acting, NHandle other = NHandle())
    {
        ExecuteCommandText(NString(line), acting, other);
    }

    // One fixed step of every tickable (kFixedStepGroup), then kLateGroup.
    static void Step(float dt)
    {
        // The clock advances before the ticks, so a tickable that asks for the time sees the end
        // of the step: a first step of 0.5 reads 0.5, not 0. The render time is left alone, and a
        // test moves it through World.
        sWorld.fixedTime += dt;
        NTickMgr::GetInstance()->Tick(dt, 2);
        NTickMgr::GetInstance()->Tick(dt, 4);
    }

    static GameplayTestWorld& World() { return sWorld; }
    // The application services installed for the test.
    static FakeGameplayAppServices& Gameplay() { return sGameplay; }

    // Sprites get an empty render object on a sheet of width x height pixels.
    static void UseTestSprites(int32_t width, int32_t height)
    {
        // The size is kept in static members because the lambdas below capture nothing. A later
        // call therefore changes the size reported for sprites that already exist.
        sSheetWidth = width;
        sSheetHeight = height;
        GetSpriteMaker().makeSprite = [](NSpriteComponent*, const NString&, NHashedString, NHashedString, bool) {
            return new NRenderObject();
        };
        GetSpriteMaker().sheetSize = [](NRenderObject*, int32_t& w, int32_t& h) {
            w = sSheetWidth;
            h = sSheetHeight;
            return true;
        };
    }

    // A blocking triangle mesh of the world, kept until the test ends.
    void AddWorldMesh(const std::vector<Vec3>& positions, const std::vector<uint16_t>& indices)
    {
        // The fixture owns the meshes, and they all share one transform source, so moving that
        // source would concern all of them.
        mMeshes.push_back(MakeWorldMesh(mMeshSource, positions, indices));
    }

    static std::vector<std::string>& Notes() { return sNotes; }

private:
    // "note words...": records the words.
    static bool NoteVerb(NHashedString* verb, NArray<NString>& words, NHandle, NHandle)
    {
        if (*verb != NHashedString::FromText("note"))
            return false;
        std::string text;
        // Word 0 is skipped because it is the verb itself: "note a b" records "a b", and a bare
        // "note" records an empty string.
        for (uint32_t i = 1; i < words.GetCount(); ++i)
            text += (i > 1 ? " " : "") + std::string(words[i].GetText());
        sNotes.push_back(text);
        return true;
    }

    static void InstallWorld()
    {
        // The lambdas read sWorld when they are called, not when they are installed, so a test can
        // change the clock, camera or player at any time after SetUp.
        sPhysics.fixedTime = [] { return sWorld.fixedTime; };
        FakeGameplayAppServices& app = sGameplay;
        app.renderTime = [] { return sWorld.renderTime; };
        app.camera = [] { return sWorld.camera; };
        app.addObject = [](NEntity* entity) { sWorld.objects.push_back(entity); };
        app.checkpointHint = [](NHandle, NHandle, const NString& hint) { sWorld.hints.push_back(hint.GetText()); };
        sAppScript.Use()->player = [] { return sWorld.player; };
        GetScriptServices().app = &sAppScript;
    }

    static inline GameplayTestWorld sWorld;
    static inline FakeAppScript sAppScript;
    static inline std::vector<std::string> sNotes;
    static inline int32_t sSheetWidth = 0;
    static inline int32_t sSheetHeight = 0;
    NArray<VerbHandlerFn> mVerbs;
    NArray<ConditionHandlerFn> mConditions;
    NScriptServices mScriptServices;
    NVerbServices mVerbServices;
    NGameplayAppServices* mAppServices = nullptr;
    NPhysicsAppServices* mPhysicsServices = nullptr;
    static inline FakePhysicsAppServices sPhysics;
    static inline FakeGameplayAppServices sGameplay;
    NCollisionContactServices* mHooks = nullptr;
    NSpriteMaker mSpriteMaker;
    TestTransformSource mMeshSource;
    std::vector<std::unique_ptr<NCollisionTriMesh>> mMeshes;
};
