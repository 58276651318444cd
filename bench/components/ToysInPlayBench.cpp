// Spawning and deleting 1,000, 4,000 and 16,000 capsule toys in the game:
// with the game's application object and its render groups, each toy is
// kept as the game's spawner keeps the toys it drops (in the game's toy and
// object lists, its capsule, picture and shadow in the game's render
// groups), in rows of a hundred, apart, and all are deleted as leaving a
// game deletes them; each is ticked once, and the groups sorted as a frame
// sorts them before drawing, before they go. Spawning and deleting cost the
// same per toy whatever the count: 16,000 toys take at most five times as
// long as 4,000. Spawning also counts the names a toy looks up by text, in
// the rounds after the first: only those its definition gives as text.

#include "bench/components/CapsuleToys.h"
#include "bench/components/SpawnAndDelete.h"
#include "render/NRenderGroup.h"
#include "render/NRenderer.h"

#include <benchmark/benchmark.h>

namespace
{
struct SpawnLookups
{
    int rounds = 0;
    uint64_t lookups = 0; // after the first round
    uint64_t toys = 0;
} gSpawnLookups;

void SpawnToys(int count)
{
    BrackwinApp* game = PrepareGameToys();
    const uint64_t before = NHashedStringTable::GetInstance()->GetLookupCount();
    for (int i = 0; i < count; ++i)
    {
        NEntity* toy = SpawnCapsuleToy(ToyInRows(i));
        game->GetCapsules().Add(toy);
        game->AddObject(toy);
    }
    if (gSpawnLookups.rounds++ > 0)
    {
        gSpawnLookups.lookups += NHashedStringTable::GetInstance()->GetLookupCount() - before;
        gSpawnLookups.toys += static_cast<uint64_t>(count);
    }
}

void DeleteToys()
{
    PrepareGameToys()->DeleteAllObjects(false);
}

// The toys' groups in draw order.
void SortGroups()
{
    NRenderer* renderer = NRenderer::GetInstance();
    for (const char* name : {"Capsules Group", "Toys Group", "Shadows Group"})
        renderer->FindRenderGroup(NHashedString::FromText(name))->Sort(renderer->GetTechniqueId());
}

void BM_SpawnToysInPlay(benchmark::State& state)
{
    PrepareGameToys();
    gSpawnLookups = SpawnLookups();
    SpawnAndDelete(state, false, &SpawnToys, &DeleteToys, &SortGroups);
    state.counters["lookups per toy"] =
        gSpawnLookups.toys > 0 ? static_cast<double>(gSpawnLookups.lookups) / static_cast<double>(gSpawnLookups.toys)
                               : 0.0;
}

void BM_DeleteToysInPlay(benchmark::State& state)
{
    PrepareGameToys();
    SpawnAndDelete(state, true, &SpawnToys, &DeleteToys, &SortGroups);
}

void ToyCounts(benchmark::internal::Benchmark* benchmark)
{
    for (int count : {1000, 4000, 16000})
        benchmark->Arg(count);
}
BENCHMARK(BM_SpawnToysInPlay)->Apply(ToyCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteToysInPlay)->Apply(ToyCounts)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
