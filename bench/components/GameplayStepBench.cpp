// Fixed steps of 1,000 entities that each hold health, timer, anim and AI
// components: a looping timer, a three-frame looping animation and a brain
// that heals itself every quarter second through the script layer.

#include "components/GameplayScriptServices.h"
#include "components/NRNGComponent.h"
#include "components/NSpriteComponent.h"
#include "core/NTickMgr.h"
#include "data/NDefCache.h"
#include "data/NDefNode.h"
#include "data/NStreamMgr.h"
#include "entity/CreatorChains.h"
#include "entity/EngineRegistry.h"
#include "entity/EngineVerbs.h"
#include "entity/EntitySpawn.h"
#include "entity/NRenderObject.h"
#include "tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int kEntities = 1000;
constexpr float kStep = 1.0f / 60.0f;

NDefNode Block(const char* name, std::initializer_list<std::pair<const char*, const char*>> attributes,
               std::initializer_list<NDefNode> children = {})
{
    NDefNode node;
    node.SetName(NHashedString::FromText(name));
    for (const auto& [key, value] : attributes)
        node.SetAttribute(NHashedString::FromText(key), value);
    for (const NDefNode& child : children)
        node.AddChild(child);
    return node;
}

void WriteDefinition(const TempFolder& folder)
{
    const NDefNode root = Block(
        "Critter", {},
        {Block("Render", {}), Block("Sprite", {{"Sheet", "critter.dds"}, {"Name", "Critter"}}),
         Block("Health", {{"Max", "100"}, {"Default", "50"}}),
         Block("Timer", {}, {Block("Timer", {{"Name", "Blink"}, {"Duration", "0.5"}, {"Looping", "true"}, {"Active", "true"}})}),
         Block("Anim", {},
               {Block("Sequence", {{"Name", "Walk"}, {"Duration", "0.6"}, {"Loop", "true"}, {"StartPlaying", "True"}},
                      {Block("Frame", {{"W", "16"}, {"H", "16"}, {"SpSclX", "16"}, {"SpSclY", "16"}}),
                       Block("Frame", {{"X", "16"}, {"W", "16"}, {"H", "16"}, {"DurWeight", "2"}}),
                       Block("Frame", {{"X", "32"}, {"W", "16"}, {"H", "16"}})})}),
         Block("RNG", {}, {Block("Rand", {{"Name", "Brain"}, {"Seed", "guid"}})}),
         Block("AI", {{"RNG", "Brain"}},
               {Block("BehaviorSet", {},
                      {Block("Behavior", {{"Name", "Mend"}, {"Weight", "1"}},
                             {Block("Action", {{"Text", "heal Self 1"}}), Block("Wait", {{"Time", "0.25"}})}),
                       Block("Behavior", {{"Name", "Rest"}, {"Weight", "2"}}, {Block("Wait", {{"Time", "0.5"}})})})})});
    std::vector<uint8_t> bytes(NDefNode::kFileHeaderBytes, 0);
    root.WriteBinary(bytes);
    folder.WriteFile("Critter.ndd", std::string(bytes.begin(), bytes.end()));
}

void BM_FixedStepsOfGameplayComponents(benchmark::State& state)
{
    TempFolder folder;
    WriteDefinition(folder);
    NStreamMgr::GetInstance()->AddDirectorySource(folder.Path().c_str());
    EntityCreatorList.Add(&CreateEngineEntity);
    ComponentCreatorList.Add(&CreateEngineComponent);
    VerbHandlerList.Add(&DispatchEngineVerb);
    InstallGameplayScriptServices();
    GetSpriteMaker().makeSprite = [](NSpriteComponent*, const NString&, NHashedString, NHashedString, bool) {
        return new NRenderObject();
    };
    GetSpriteMaker().sheetSize = [](NRenderObject*, int32_t& width, int32_t& height) {
        width = 64;
        height = 16;
        return true;
    };

    NDefinitionList definitions;
    definitions.Add(NHashedString::FromText("Critter.ndd"));
    std::vector<NEntity*> entities;
    for (int i = 0; i < kEntities; ++i)
        entities.push_back(SpawnEntityFromDefinitions<NEntity>(definitions, NHandle(), 0x100 + i));

    NTickMgr* ticks = NTickMgr::GetInstance();
    for (auto _ : state)
    {
        ticks->Tick(kStep, 2);
        ticks->Tick(kStep, 4);
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    for (NEntity* entity : entities)
        DeleteEntity(entity);
    NDefCache::DestroyInstance();
    NStreamMgr::DestroyInstance();
}
BENCHMARK(BM_FixedStepsOfGameplayComponents)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
