#pragma once
// Fixture for gameplay component tests: entities spawned from NDD-XML
// definitions, the engine's verbs and conditions with the gameplay services
// installed, a "note" verb that records what runs, a test clock and camera
// for the application services, and stand-in positions, facings and player
// for what the movement library would answer. Everything is put back.

#include "components/BodyAccess.h"
#include "components/GameplayAppServices.h"
#include "components/GameplayScriptServices.h"
#include "components/NCameraShake.h"
#include "core/NTickMgr.h"
#include "entity/CommandText.h"
#include "entity/EngineVerbs.h"
#include "entity/ScriptCondition.h"
#include "entity/ScriptEvents.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "tests/entity/EntityTestFixture.h"
#include "tests/entity/NddXmlDefinition.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

struct GameplayTestWorld
{
    float fixedTime = 0.0f;
    float renderTime = 0.0f;
    NCamera* camera = nullptr;
    NHandle player;
    std::map<NEntity*, Vec3> positions;          // current positions (the script services' answer)
    std::map<NEntity*, NBodyState> bodies;       // full states: current, and render when not given
    std::map<NEntity*, NBodyState> renders;
    std::map<NEntity*, NBodyState> previous;
    std::map<NEntity*, int32_t> facingCodes;     // 1 -x, 2 +x
    std::map<NEntity*, float> jumpSpeeds;
    bool everyoneHasABody = false;               // unlisted entities get a body at rest
    std::map<NEntity*, Vec3> facings;
    std::vector<NEntity*> objects;
    std::vector<std::string> hints;
};

class GameplayTestFixture : public EntityTestFixture
{
protected:
    void SetUp() override
    {
        EntityTestFixture::SetUp();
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
        mBodyServices = GetBodyServices();
        GetScriptServices() = NScriptServices();
        GetVerbServices() = NVerbServices();
        GetGameplayAppServices() = NGameplayAppServices();
        GetBodyServices() = NBodyServices();
        InstallGameplayScriptServices();
        sWorld = GameplayTestWorld();
        sNotes.clear();
        InstallWorld();
        ResetCameraShake();
        ReleaseDeferredCommands();
    }

    void TearDown() override
    {
        ReleaseDeferredCommands();
        EntityTestFixture::TearDown();
        GetScriptServices() = mScriptServices;
        GetVerbServices() = mVerbServices;
        GetGameplayAppServices() = mAppServices;
        GetBodyServices() = mBodyServices;
        VerbHandlerList = mVerbs;
        ConditionHandlerList = mConditions;
        ResetCameraShake();
    }

    NEntity* SpawnXml(const char* fileName, std::string_view xml, uint32_t guid = kNoSpawnGuid)
    {
        WriteNddXmlDefinition(mFolder, fileName, xml);
        return Spawn({fileName}, guid);
    }

    void Define(const char* fileName, std::string_view xml) const { WriteNddXmlDefinition(mFolder, fileName, xml); }

    static void Run(const char* line, NHandle acting, NHandle other = NHandle())
    {
        ExecuteCommandText(NString(line), acting, other);
    }

    // One fixed step of every tickable (group 2), then the late group 4.
    static void Step(float dt)
    {
        sWorld.fixedTime += dt;
        NTickMgr::GetInstance()->Tick(dt, 2);
        NTickMgr::GetInstance()->Tick(dt, 4);
    }

    static GameplayTestWorld& World() { return sWorld; }

    // Body stand-ins: entities listed in bodies have states; positions,
    // velocities and facings written by the components land there.
    static void InstallBodies()
    {
        NBodyServices& body = GetBodyServices();
        body.getState = [](NEntity* entity, NBodyStateKind kind, NBodyState& out) {
            if (sWorld.bodies.count(entity) == 0 && !sWorld.everyoneHasABody)
                return false;
            const auto& extra = kind == NBodyStateKind::kRender ? sWorld.renders : sWorld.previous;
            out = kind != NBodyStateKind::kCurrent && extra.count(entity) != 0 ? extra.at(entity) : sWorld.bodies[entity];
            return true;
        };
        body.setPosition = [](NEntity* entity, const Vec3& position) {
            if (sWorld.bodies.count(entity) == 0 && !sWorld.everyoneHasABody)
                return false;
            sWorld.bodies[entity].Position = position;
            return true;
        };
        body.setVelocity = [](NEntity* entity, const Vec3& velocity) {
            if (sWorld.bodies.count(entity) == 0 && !sWorld.everyoneHasABody)
                return false;
            sWorld.bodies[entity].Velocity = velocity;
            return true;
        };
        body.snap = [](NEntity* entity) { return sWorld.bodies.count(entity) != 0; };
        body.getFacing = [](NEntity* entity, int32_t& out) {
            if (sWorld.facingCodes.count(entity) == 0)
                return false;
            out = sWorld.facingCodes[entity];
            return true;
        };
        body.setFacing = [](NEntity* entity, int32_t facing) {
            if (sWorld.facingCodes.count(entity) == 0)
                return false;
            sWorld.facingCodes[entity] = facing;
            return true;
        };
        body.canonJumpUp = [](NEntity* entity, float& out) {
            if (sWorld.jumpSpeeds.count(entity) == 0)
                return false;
            out = sWorld.jumpSpeeds[entity];
            return true;
        };
    }
    static std::vector<std::string>& Notes() { return sNotes; }

private:
    // "note words...": records the words.
    static bool NoteVerb(NHashedString* verb, NArray<NString>& words, NHandle, NHandle)
    {
        if (*verb != NHashedString::FromText("note"))
            return false;
        std::string text;
        for (uint32_t i = 1; i < words.GetCount(); ++i)
            text += (i > 1 ? " " : "") + std::string(words[i].GetText());
        sNotes.push_back(text);
        return true;
    }

    static void InstallWorld()
    {
        NGameplayAppServices& app = GetGameplayAppServices();
        app.fixedTime = [] { return sWorld.fixedTime; };
        app.renderTime = [] { return sWorld.renderTime; };
        app.camera = [] { return sWorld.camera; };
        app.addObject = [](NEntity* entity) { sWorld.objects.push_back(entity); };
        app.checkpointHint = [](NHandle, NHandle, const NString& hint) { sWorld.hints.push_back(hint.GetText()); };
        NScriptServices& script = GetScriptServices();
        script.playerHandle = [] { return sWorld.player; };
        script.spatialPosition = [](NEntity* entity, Vec3& out) {
            const auto found = sWorld.positions.find(entity);
            if (found == sWorld.positions.end())
                return false;
            out = found->second;
            return true;
        };
        script.facingVector = [](NEntity* entity, Vec3& out) {
            const auto found = sWorld.facings.find(entity);
            if (found == sWorld.facings.end())
                return false;
            out = found->second;
            return true;
        };
    }

    static inline GameplayTestWorld sWorld;
    static inline std::vector<std::string> sNotes;
    NArray<VerbHandlerFn> mVerbs;
    NArray<ConditionHandlerFn> mConditions;
    NScriptServices mScriptServices;
    NVerbServices mVerbServices;
    NGameplayAppServices mAppServices;
    NBodyServices mBodyServices;
};
