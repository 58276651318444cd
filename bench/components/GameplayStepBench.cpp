// Fixed steps of 1,000 entities that each hold health, timer, anim and AI
// components: a looping timer, a three-frame looping animation and a brain
// that heals itself every quarter second through the script layer.

#include "components/GameplayScriptServices.h"
#include "components/NRNGComponent.h"
#include "components/NSpriteComponent.h"
#include "core/NTickMgr.h"
#include "data/NDefCache.h"
#include "data/NStreamMgr.h"
#include "entity/CreatorChains.h"
#include "entity/EngineRegistry.h"
#include "entity/EngineVerbs.h"
#include "entity/EntitySpawn.h"
#include "entity/NRenderObject.h"
#include "programs/common/EngineParts.h"
#include "tests/support/DefinitionFiles.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// With 1,000 entities, a time of N microseconds per iteration reads directly as N nanoseconds per
// entity.
constexpr int kEntities = 1000;
constexpr float kStep = 1.0f / 60.0f;

// The blocks refer to each other by name: the AI block's "RNG" must match the "Brain" generator.
// Health starts at 50 of 100, which leaves room for fifty heals of 1 before the maximum.
void WriteDefinition(const TempFolder& folder)
{
    WriteDefinitionFile(
        folder, "Critter.ndd",
        {Node("Render", {}), Node("Sprite", {{"Sheet", "critter.dds"}, {"Name", "Critter"}}),
         Node("Health", {{"Max", "100"}, {"Default", "50"}}),
         Node("Timer", {}, {Node("Timer", {{"Name", "Blink"}, {"Duration", "0.5"}, {"Looping", "true"}, {"Active", "true"}})}),
         Node("Anim", {},
              {Node("Sequence", {{"Name", "Walk"}, {"Duration", "0.6"}, {"Loop", "true"}, {"StartPlaying", "True"}},
                     {Node("Frame", {{"W", "16"}, {"H", "16"}, {"SpSclX", "16"}, {"SpSclY", "16"}}),
                      Node("Frame", {{"X", "16"}, {"W", "16"}, {"H", "16"}, {"DurWeight", "2"}}),
                      Node("Frame", {{"X", "32"}, {"W", "16"}, {"H", "16"}})})}),
         Node("RNG", {}, {Node("Rand", {{"Name", "Brain"}, {"Seed", "guid"}})}),
         Node("AI", {{"RNG", "Brain"}},
              {Node("BehaviorSet", {},
                     {Node("Behavior", {{"Name", "Mend"}, {"Weight", "1"}},
                            {Node("Action", {{"Text", "heal Self 1"}}), Node("Wait", {{"Time", "0.25"}})}),
                      Node("Behavior", {{"Name", "Rest"}, {"Weight", "2"}}, {Node("Wait", {{"Time", "0.5"}})})})})});
}

void BM_FixedStepsOfGameplayComponents(benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the stream manager that reads from it is
    // gone.
    TempFolder folder;
    WriteDefinition(folder);
    NStreamMgr::GetInstance()->AddDirectorySource(folder.Path().c_str());
    RegisterEngineParts();
    EntityCreatorList.Add(&CreateEngineEntity);
    ComponentCreatorList.Add(&CreateEngineComponent);
    VerbHandlerList.Add(&DispatchEngineVerb);
    InstallGameplayScriptServices();
    // Stands in for a renderer: sprites get a bare render object. Set before the spawning below,
    // which loads the Sprite block.
    GetSpriteMaker().makeSprite = [](NSpriteComponent*, const NString&, NHashedString, NHashedString, bool) {
        return new NRenderObject();
    };
    // The size agrees with the definition's frames: the last starts at X 32 and is 16 wide, ending
    // at 48 of 64.
    GetSpriteMaker().sheetSize = [](NRenderObject*, int32_t& width, int32_t& height) {
        width = 64;
        height = 16;
        return true;
    };

    NDefinitionList definitions;
    definitions.Add(NHashedString::FromText("Critter.ndd"));
    std::vector<NEntity*> entities;
    // Each entity gets its own number, from 0x100 to 0x4E7.
    for (int i = 0; i < kEntities; ++i)
        entities.push_back(SpawnEntityFromDefinitions<NEntity>(definitions, NHandle(), 0x100 + i));

    NTickMgr* ticks = NTickMgr::GetInstance();
    for (auto _ : state)
    {
        // Two calls, one for each group bit, make up one step. Both get the full step time, and
        // the rate below counts the pair once. The half-second timer thus spans about 30
        // iterations.
        ticks->Tick(kStep, 2);
        ticks->Tick(kStep, 4);
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Entities go before the definition cache and the stream manager. Google Benchmark may call
    // this function several times while it settles on an iteration count, so dropping both
    // instances lets the next call start with a new folder and a newly read definition.
    for (NEntity* entity : entities)
        DeleteEntity(entity);
    NDefCache::DestroyInstance();
    NStreamMgr::DestroyInstance();
}
BENCHMARK(BM_FixedStepsOfGameplayComponents)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
