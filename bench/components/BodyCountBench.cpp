// Spawning and deleting 1,000 to 20,000 bodies, as a level's load and unload
// or a game's end do: bouncing balls, each with spatial, collision and physics
// components loaded from their blocks and a driver that moves it, and the
// game's capsule toys, spawned from their definition and deleted as the game
// deletes its objects; each has been ticked once before it goes. Deleting,
// like spawning, costs the same per body whatever the count (20,000 bodies
// take at most five times as long as 5,000).

#include "bench/components/BouncingBall.h"
#include "bench/components/CapsuleToys.h"
#include "components/ContactComponentServices.h"
#include "core/NTickMgr.h"
#include "entity/EntitySpawn.h"
#include "physics/CollisionContactServices.h"
#include "programs/common/EngineParts.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr uint8_t kAllGroups = kFrameGroup | kFixedStepGroup | kLateGroup;

// In rows of a hundred, apart.
void Spawn(std::vector<BouncingBall>& bodies, int count)
{
    for (int i = 0; i < count; ++i)
        bodies.push_back(MakeBouncingBall(1.5f * float(i % 100), 1.5f * float(i / 100), 5.0f));
}

// In the order they were made, as an unload goes through its entities.
void Delete(std::vector<BouncingBall>& bodies)
{
    for (BouncingBall& body : bodies)
    {
        delete body.driver;
        delete body.entity;
    }
    bodies.clear();
}

void Prepare()
{
    RegisterEngineParts();
    InstallContactComponentServices();
    SetCollisionContactServices(&GetContactComponentServices());
}

// Spawns and deletes state.range(0) bodies each iteration, ticking them
// once in between, and times the spawning or the deleting. A first round,
// untimed, takes the memory from the system, as a game that has had that many
// bodies once has it: otherwise a count run once, the largest, would pay for
// that alone.
template <typename Body, void (*SpawnAll)(std::vector<Body>&, int), void (*DeleteAll)(std::vector<Body>&)>
void SpawnAndDelete(benchmark::State& state, bool timeDeleting)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<Body> bodies;
    bodies.reserve(count);
    SpawnAll(bodies, count);
    NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
    DeleteAll(bodies);
    NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
    for (auto _ : state)
    {
        if (timeDeleting)
            state.PauseTiming();
        SpawnAll(bodies, count);
        if (!timeDeleting)
            state.PauseTiming();
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
        if (timeDeleting)
            state.ResumeTiming();
        DeleteAll(bodies);
        // The next tick closes what the deletions left.
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
        if (!timeDeleting)
            state.ResumeTiming();
    }
    state.counters["bodies"] = count;
}

// Toys in rows of a hundred, apart, as the balls stand.
void SpawnToys(std::vector<NEntity*>& toys, int count)
{
    for (int i = 0; i < count; ++i)
        toys.push_back(SpawnCapsuleToy(Vec3(2.5f * float(i % 100), 2.5f * float(i / 100), 5.0f)));
}

// As the game deletes its objects.
void DeleteToys(std::vector<NEntity*>& toys)
{
    for (NEntity* toy : toys)
        DeleteEntity(toy);
    toys.clear();
}

void BM_SpawnBodies(benchmark::State& state)
{
    Prepare();
    SpawnAndDelete<BouncingBall, Spawn, Delete>(state, false);
}

void BM_DeleteBodies(benchmark::State& state)
{
    Prepare();
    SpawnAndDelete<BouncingBall, Spawn, Delete>(state, true);
}

void BM_SpawnCapsuleToys(benchmark::State& state)
{
    PrepareCapsuleToys();
    SpawnAndDelete<NEntity*, SpawnToys, DeleteToys>(state, false);
}

void BM_DeleteCapsuleToys(benchmark::State& state)
{
    PrepareCapsuleToys();
    SpawnAndDelete<NEntity*, SpawnToys, DeleteToys>(state, true);
}

// Counts of 1,000 to 20,000.
void BodyCounts(benchmark::internal::Benchmark* benchmark)
{
    for (int count : {1000, 5000, 10000, 20000})
        benchmark->Arg(count);
}
BENCHMARK(BM_SpawnBodies)->Apply(BodyCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteBodies)->Apply(BodyCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpawnCapsuleToys)->Apply(BodyCounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteCapsuleToys)->Apply(BodyCounts)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
