#pragma once
// Fixture for the tests of entities that move: entities spawned from NDD-XML
// definitions compiled by the data build, the contact hooks and the script
// services of the physics, contact and gameplay components installed as the
// program installs them, a fixed-step clock of its own, a blocking triangle-mesh
// floor in collision group 2 (as the game's world has it), fixed steps run
// through the tick manager's kFixedStepGroup as the frame loop runs them, and control
// values the tests set in place of the input library. A verb "note" records
// its words, so "Event" blocks can report what fired.
// Everything it touches is put back afterwards.

#include "components/ContactComponentServices.h"
#include "components/GameplayScriptServices.h"
#include "core/NTickMgr.h"
#include "entity/CreatorChains.h"
#include "entity/EngineVerbs.h"
#include "entity/ScriptServices.h"
#include "entity/VerbServices.h"
#include "programs/common/EngineParts.h"
#include "physics/NCollisionComponent.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "physics/PhysicsScriptServices.h"
#include "physics/UnitConversion.h"
#include "tests/physics/FakeCollisionContactServices.h"
#include "tests/physics/FakePhysicsAppServices.h"
#include "tests/entity/EntityTestFixture.h"
#include "tests/entity/NddXmlDefinition.h"
#include "tests/physics/CollisionTestSupport.h"
#include "tests/support/ScriptServiceFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// A ball of radius 0.5 driven by the player controller: jumps of heights 2
// and 1, the first reached in 0.5 s (gravity 16, launch 8), running speed 4,
// notes for "OnLand", "OnUnground" and "OnSpawnGrounded", and the given extra
// keys and children of its physics block, blocks before it and position.
inline std::string Walker(const std::string& constantsKeys = "", const std::string& physicsChildren = "",
                          const std::string& blocksBefore = "", const std::string& position = R"(Z="20")",
                          const std::string& primitiveKeys = "")
{
    return "<Walker>" + blocksBefore + R"(<Spatial><Position><Vector )" + position + R"(/></Position></Spatial>
  <Collision><Primitive Name="Ball" Type="Sphere" Default="true" )" +
           primitiveKeys + R"(><Shape Radius="0.5"/></Primitive></Collision>
  <Physics>
    <Constants Default="true" FootSpeed="4" JumpTime="0.5" )" +
           constantsKeys + R"(><Jump Height="2"/><Jump Height="1"/></Constants>)" + physicsChildren + R"(
    <Event Name="OnLand"><Action Text="note landed"/></Event>
    <Event Name="OnUnground"><Action Text="note unground"/></Event>
    <Event Name="OnSpawnGrounded"><Action Text="note spawn grounded"/></Event>
  </Physics>
  <PlayerController/>
</Walker>)";
}

class PhysicsTestFixture : public EntityTestFixture
{
public:
    static constexpr float kStep = 1.0f / 60.0f;

protected:
    void SetUp() override
    {
        EntityTestFixture::SetUp();
        RegisterEngineParts();
        NCollisionMgr::DestroyInstance();
        mHooks = GetCollisionContactServices();
        mScript = GetScriptServices();
        mVerbs = GetVerbServices();
        mApp = GetPhysicsAppServices();
        mConverters = gUnitConverters;
        mVerbHandlers = VerbHandlerList;
        gUnitConverters.RemoveAll();
        VerbHandlerList.RemoveAll();
        VerbHandlerList.Add(&NoteVerb);
        VerbHandlerList.Add(&DispatchEngineVerb);
        InstallPhysicsScriptServices();
        InstallContactComponentServices();
        mContactHooks = FakeCollisionContactServices();
        mContactHooks.fallback = &GetContactComponentServices();
        SetCollisionContactServices(&mContactHooks);
        InstallGameplayScriptServices();
        mPhysics = FakePhysicsAppServices();
        mPhysics.fixedTime = [] { return sFixedTime; };
        mPhysics.interpolationFraction = [] { return sFraction; };
        mPhysics.controlValue = &ControlValue;
        mPhysics.controlPressed = &ControlPressed;
        mPhysics.controlHeld = &ControlHeld;
        SetPhysicsAppServices(&mPhysics);
        sFixedTime = 0.0f;
        sFraction = 1.0f;
        sNotes.clear();
        sControlValues.clear();
        sPressed.clear();
        sHeld.clear();
    }

    void TearDown() override
    {
        for (NEntity* entity : mSpawned)
            DeleteEntity(entity);
        mSpawned.clear();
        mFloor.reset();
        VerbHandlerList = mVerbHandlers;
        gUnitConverters = mConverters;
        SetPhysicsAppServices(mApp);
        GetVerbServices() = mVerbs;
        GetScriptServices() = mScript;
        SetCollisionContactServices(mHooks);
        NCollisionMgr::DestroyInstance();
        EntityTestFixture::TearDown();
    }

    // Compiles the NDD-XML text into the definition file.
    void Define(const std::string& fileName, std::string_view xml) const
    {
        WriteNddXmlDefinition(mFolder, fileName, xml);
    }

    // Defines and spawns an entity from one NDD-XML text; the file name
    // (".ndd" added) must be new to the test, as definitions are cached.
    NEntity* SpawnNamed(const std::string& name, std::string_view xml)
    {
        NEntity* entity = SpawnXml(name + ".ndd", xml);
        EXPECT_NE(entity, nullptr) << name;
        return entity;
    }

    // Defines and spawns an entity from one NDD-XML text.
    NEntity* SpawnXml(const std::string& fileName, std::string_view xml)
    {
        Define(fileName, xml);
        NDefinitionList list;
        list.Add(NHashedString::FromText(fileName.c_str()));
        NEntity* entity = SpawnEntityFromDefinitions<NEntity>(list, NHandle(), kNoSpawnGuid);
        if (entity != nullptr)
            mSpawned.push_back(entity);
        return entity;
    }

    // A blocking mesh in group 2 from triangles given as positions and indices.
    NCollisionTriMesh& MakeFloorMesh(const std::vector<Vec3>& positions, const std::vector<uint16_t>& indices)
    {
        mFloor = MakeWorldMesh(mFloorSource, positions, indices);
        return *mFloor;
    }

    // A flat floor at height z reaching half units from the origin.
    NCollisionTriMesh& MakeFlatFloor(float half = 50.0f, float z = 0.0f)
    {
        return MakeFloorMesh({Vec3(-half, -half, z), Vec3(half, -half, z), Vec3(half, half, z), Vec3(-half, half, z)},
                             {0, 1, 2, 0, 2, 3});
    }

    // One fixed step as the frame loop runs it: the clock, then kFixedStepGroup.
    static void Step(float dt = kStep)
    {
        sFixedTime += dt;
        NTickMgr::GetInstance()->Tick(dt, 2);
    }

    // The late update of a frame at the interpolation fraction.
    static void LateUpdate(float fraction)
    {
        sFraction = fraction;
        NTickMgr::GetInstance()->Tick(0.0f, 4);
    }

    static bool NoteVerb(NHashedString* verb, NArray<NString>& words, NHandle, NHandle)
    {
        if (*verb != NHashedString::FromText("note"))
            return false;
        std::string line;
        for (uint32_t i = 1; i < words.GetCount(); ++i)
            line += (i > 1 ? " " : "") + std::string(words[i].GetText());
        sNotes.push_back(line);
        return true;
    }

    // Control values by control name (groups are not told apart).
    static void SetControl(const char* control, float value) { sControlValues[Key(control)] = value; }
    static void SetJump(bool pressed, bool held)
    {
        sPressed.erase(Key("Jump"));
        sHeld.erase(Key("Jump"));
        if (pressed)
            sPressed.insert(Key("Jump"));
        if (held)
            sHeld.insert(Key("Jump"));
    }

    static int32_t Key(const char* text) { return NHashedString::FromText(text).GetId(); }
    static float ControlValue(NHashedString, NHashedString control)
    {
        auto it = sControlValues.find(control.GetId());
        return it != sControlValues.end() ? it->second : 0.0f;
    }
    static bool ControlPressed(NHashedString, NHashedString control, float)
    {
        return sPressed.count(control.GetId()) != 0;
    }
    static bool ControlHeld(NHashedString, NHashedString control, float) { return sHeld.count(control.GetId()) != 0; }

    static int CountNotes(const std::string& line)
    {
        int count = 0;
        for (const std::string& note : sNotes)
            count += note == line ? 1 : 0;
        return count;
    }

    static inline float sFixedTime = 0.0f;
    static inline float sFraction = 1.0f;
    static inline std::vector<std::string> sNotes;
    static inline std::map<int32_t, float> sControlValues;
    static inline std::set<int32_t> sPressed;
    static inline std::set<int32_t> sHeld;

    TestTransformSource mFloorSource;
    std::unique_ptr<NCollisionTriMesh> mFloor;
    FakePhysicsAppServices mPhysics;
    // The contact components' hooks, any of which a test may answer itself.
    FakeCollisionContactServices mContactHooks;

private:
    NCollisionContactServices* mHooks = nullptr;
    NScriptServices mScript;
    NVerbServices mVerbs;
    NPhysicsAppServices* mApp = nullptr;
    NArray<NUnitConverter> mConverters;
    NArray<VerbHandlerFn> mVerbHandlers;
};

// The components of an entity, for short test lines.
inline NSpatialComponent* Spatial(NEntity* entity)
{
    return GetComponent<NSpatialComponent>(entity);
}

inline NPhysicsComponent* Physics(NEntity* entity)
{
    return GetComponent<NPhysicsComponent>(entity);
}

inline NCollisionComponent* Collision(NEntity* entity)
{
    return GetComponent<NCollisionComponent>(entity);
}
