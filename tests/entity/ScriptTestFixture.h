#pragma once
// Fixture for script tests: entities spawned from definition files, a small
// verb and condition vocabulary that records what runs, and a stand-in for
// the subsystems above the entity library (player, world, positions, facing,
// allegiance, tags, spawning, random generators, sweeps) filled per test.
// The chains, the value hooks, the services, the operator table and the
// deferred queue are put back afterwards.

#include "core/NLexer.h"
#include "core/NMersenneTwister.h"
#include "entity/CommandText.h"
#include "entity/ComponentAccess.h"
#include "entity/NDataComponent.h"
#include "entity/ScriptCondition.h"
#include "entity/ScriptEvents.h"
#include "entity/ScriptNesting.h"
#include "entity/ScriptServices.h"
#include "entity/ScriptValue.h"
#include "tests/entity/EntityTestFixture.h"
#include "tests/entity/NddXmlDefinition.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// One "Datum" of a "Data" block.
inline NDefNode DatumNode(const char* name, const char* type, const char* value)
{
    return Node("Datum", {{"Name", name}, {"Type", type}, {"Value", value}});
}

inline NDefNode DataBlock(std::initializer_list<NDefNode> datums)
{
    NDefNode block = Node("Data");
    for (const NDefNode& datum : datums)
        block.AddChild(datum);
    return block;
}

// What the stand-in subsystems answer; every map is keyed by entity.
struct ScriptTestWorld
{
    NHandle player;
    NHandle secondPlayer;
    NHandle world;
    std::map<NEntity*, Vec3> positions;
    std::map<NEntity*, Vec3> facings;
    std::map<NEntity*, float> speeds;
    std::set<NEntity*> movable;
    std::set<NEntity*> grounded;
    std::set<NEntity*> facingPlayer;
    std::map<NEntity*, int32_t> sides;           // allegiance values
    std::map<NEntity*, std::vector<std::string>> tags;
    std::map<NEntity*, int32_t> spawnRoom;       // spawns still allowed
    std::set<NEntity*> withRandom;               // entities with a random-number component
    std::map<std::pair<NEntity*, int32_t>, std::unique_ptr<NMersenneTwister>> generators;
    std::map<NEntity*, NScriptSweep> sweeps;     // entities with a collision component

    // The last sweep asked for.
    struct Sweep
    {
        NHashedString primitive;
        Vec3 start;
        Vec3 end;
        uint32_t filterFlags = 0;
        uint32_t groupMask = 0;
    } lastSweep;
    int sweepCount = 0;
};

// What the test verbs saw.
struct RecordedLine
{
    std::string words; // tokens after the verb, joined with ' '
    NHandle self;
    NHandle other;
};

class ScriptTestFixture : public EntityTestFixture
{
protected:
    void SetUp() override
    {
        EntityTestFixture::SetUp();
        mOperators = gOperatorTable;
        BuildOperatorTable();
        mVerbs = VerbHandlerList;
        mConditions = ConditionHandlerList;
        VerbHandlerList.RemoveAll();
        VerbHandlerList.Add(&TestVerbs);
        ConditionHandlerList.RemoveAll();
        ConditionHandlerList.Add(&EvaluateEngineCondition);
        ConditionHandlerList.Add(&TestConditions);
        mHooks = ScriptValueHookList;
        ScriptValueHookList = NScriptValueHooks();
        mServices = GetScriptServices();
        InstallWorld();
        ReleaseDeferredCommands();
        sRecorded.clear();
        sProbeCalls = 0;
        sAgainCount = 0;
        sForkCount = 0;
        sTwiceCount = 0;
    }

    void TearDown() override
    {
        ReleaseDeferredCommands();
        GetScriptServices() = mServices;
        sWorld.reset();
        ScriptValueHookList = mHooks;
        VerbHandlerList = mVerbs;
        ConditionHandlerList = mConditions;
        gOperatorTable = mOperators;
        EntityTestFixture::TearDown();
    }

    // Writes a definition of the blocks under the file name and spawns it.
    NEntity* SpawnWith(const char* fileName, std::initializer_list<NDefNode> blocks)
    {
        WriteDefinition(fileName, blocks);
        return Spawn({fileName});
    }

    // Compiles the NDD-XML text into the definition file and spawns it.
    NEntity* SpawnXml(const char* fileName, std::string_view xml, uint32_t guid = kNoSpawnGuid)
    {
        WriteXml(fileName, xml);
        return Spawn({fileName}, guid);
    }

    void WriteXml(const char* fileName, std::string_view xml) const { WriteNddXmlDefinition(mFolder, fileName, xml); }

    static ScriptTestWorld& World() { return *sWorld; }

    static std::vector<std::string> RecordedWords()
    {
        std::vector<std::string> words;
        for (const RecordedLine& line : sRecorded)
            words.push_back(line.words);
        return words;
    }

    // Verbs:
    //   note words...            records the words and the two handles
    //   set target name value    TargetDatumSet of the value
    //   later words...           defers "note words..."
    //   fire event               fires the event on the acting entity's data component
    //   again                    counts, then runs "again" once more
    //   nest word                runs "note inner", then records its own word
    //   loop                     defers "loop" again
    //   fork                     counts, then runs "fork" twice (a safety
    //                            stop keeps an unbounded run finite)
    //   twice                    counts, then defers "twice" twice
    static bool TestVerbs(NHashedString* verb, NArray<NString>& words, NHandle self, NHandle other)
    {
        const auto is = [verb](const char* name) { return *verb == NHashedString::FromText(name); };
        if (is("note"))
        {
            sRecorded.push_back({JoinFrom(words, 1), self, other});
        }
        else if (is("set"))
        {
            NDatum value;
            EvaluateScriptValue(self, other, GetScriptToken(words, 3), value);
            if (NEntity* target = ResolveTargetWord(GetScriptToken(words, 1), self, other))
                TargetDatumSet(target->GetHandle(), GetScriptWordId(GetScriptToken(words, 2)), value);
        }
        else if (is("later"))
        {
            DeferCommandText(NString(("note " + JoinFrom(words, 1)).c_str()), self, other);
        }
        else if (is("fire"))
        {
            if (auto* data = ResolveTargetComponent<NDataComponent>(NString("Self"), self, other))
                data->FireEvent(GetScriptWordId(GetScriptToken(words, 1)), self, other);
        }
        else if (is("again"))
        {
            ++sAgainCount;
            ExecuteCommandText(NString("again"), self, other);
        }
        else if (is("nest"))
        {
            ExecuteCommandText(NString("note inner"), self, other);
            sRecorded.push_back({JoinFrom(words, 1), self, other});
        }
        else if (is("loop"))
        {
            DeferCommandText(NString("loop"), self, other);
        }
        else if (is("fork"))
        {
            if (++sForkCount > kForkSafetyStop)
                return true;
            ExecuteCommandText(NString("fork"), self, other);
            ExecuteCommandText(NString("fork"), self, other);
        }
        else if (is("twice"))
        {
            ++sTwiceCount;
            DeferCommandText(NString("twice"), self, other);
            DeferCommandText(NString("twice"), self, other);
        }
        else
        {
            return false;
        }
        return true;
    }

    // Condition "probe yes|no": counts its calls and answers the word.
    static bool TestConditions(bool* result, NHashedString* name, NArray<NString>& words, NHandle, NHandle)
    {
        static const NHashedString probeId = NHashedString::FromText("probe");
        if (*name != probeId)
            return false;
        ++sProbeCalls;
        *result = GetScriptToken(words, 1) == "yes";
        return true;
    }

    static inline std::vector<RecordedLine> sRecorded;
    static inline int sProbeCalls = 0;
    static inline int sAgainCount = 0;
    static inline uint32_t sForkCount = 0;
    static inline uint32_t sTwiceCount = 0;
    static constexpr uint32_t kForkSafetyStop = 4 * kMaxScriptLinesPerRun;

private:
    static std::string JoinFrom(const NArray<NString>& words, uint32_t first)
    {
        std::string joined;
        for (uint32_t i = first; i < words.GetCount(); ++i)
            joined += (i > first ? " " : "") + std::string(words[i].GetText());
        return joined;
    }

    template <class T>
    static bool Lookup(const std::map<NEntity*, T>& map, NEntity* entity, T& out)
    {
        const auto found = map.find(entity);
        if (found == map.end())
            return false;
        out = found->second;
        return true;
    }

    // The script services, answered from the test world.
    class WorldApp final : public NAppScriptServices
    {
    public:
        NHandle PlayerHandle() override { return World().player; }
        NHandle SecondPlayerHandle() override { return World().secondPlayer; }
        NHandle WorldHandle() override { return World().world; }
        float FixedGameTime() override { return 0.0f; }
    };

    class WorldPhysics final : public NPhysicsScriptServices
    {
    public:
        bool SpatialPosition(NEntity* entity, Vec3& out) override { return Lookup(World().positions, entity, out); }
        bool SweepPrimitive(NEntity* entity, NHashedString primitive, const Vec3& start, const Vec3& end,
                            uint32_t filterFlags, uint32_t groupMask, NScriptSweep& out) override
        {
            ++World().sweepCount;
            World().lastSweep = {primitive, start, end, filterFlags, groupMask};
            return Lookup(World().sweeps, entity, out);
        }
        bool MovementSpeed(NEntity* entity, float& out) override { return Lookup(World().speeds, entity, out); }
        bool CanMove(NEntity* entity) override { return World().movable.count(entity) != 0; }
        bool IsGrounded(NEntity* entity) override { return World().grounded.count(entity) != 0; }
    };

    class WorldContact final : public NContactScriptServices
    {
    public:
        bool FacingVector(NEntity* entity, Vec3& out) override { return Lookup(World().facings, entity, out); }
    };

    class WorldGameplay final : public NGameplayScriptServices
    {
    public:
        bool Allegiance(NEntity* entity, int32_t& out) override { return Lookup(World().sides, entity, out); }
        bool IsHostile(int32_t a, int32_t b) override { return a != b; }
        int32_t ParseAllegiance(NHashedString word) override
        {
            const NString text(word);
            return text.EqualsNoCase("Player") ? 1 : text.EqualsNoCase("Enemy") ? 2 : 0;
        }
        bool HasTag(NEntity* entity, NHashedString tag) override
        {
            const auto found = World().tags.find(entity);
            if (found == World().tags.end())
                return false;
            for (const std::string& text : found->second)
            {
                if (NHashedString::FromText(text.c_str()) == tag)
                    return true;
            }
            return false;
        }
        bool CanSpawn(NEntity* entity, int32_t count) override
        {
            int32_t room = 0;
            return Lookup(World().spawnRoom, entity, room) && count <= room;
        }
        bool IsFacingPlayer(NEntity* entity) override { return World().facingPlayer.count(entity) != 0; }
        NMersenneTwister* RandomGenerator(NEntity* entity, NHashedString name) override
        {
            if (World().withRandom.count(entity) == 0)
                return nullptr;
            auto& slot = World().generators[{entity, name.GetId()}];
            if (!slot)
            {
                slot = std::make_unique<NMersenneTwister>();
                slot->Seed(5489);
            }
            return slot.get();
        }
    };

    static void InstallWorld()
    {
        static WorldApp app;
        static WorldPhysics physics;
        static WorldContact contact;
        static WorldGameplay gameplay;
        sWorld = std::make_unique<ScriptTestWorld>();
        GetScriptServices() = NScriptServices{&app, &physics, &contact, &gameplay};
    }

    static inline std::unique_ptr<ScriptTestWorld> sWorld;

    NArray<NString> mOperators;
    NArray<VerbHandlerFn> mVerbs;
    NArray<ConditionHandlerFn> mConditions;
    NScriptValueHooks mHooks;
    NScriptServices mServices;
};
