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

void BM_SpawnBodies(benchmark::State& state)
{
    Prepare();
    const int count = static_cast<int>(state.range(0));
    std::vector<BouncingBall> bodies;
    bodies.reserve(count);
    for (auto _ : state)
    {
        Spawn(bodies, count);
        state.PauseTiming();
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
        Delete(bodies);
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
        state.ResumeTiming();
    }
    state.counters["bodies"] = count;
}

void BM_DeleteBodies(benchmark::State& state)
{
    Prepare();
    const int count = static_cast<int>(state.range(0));
    std::vector<BouncingBall> bodies;
    bodies.reserve(count);
    for (auto _ : state)
    {
        state.PauseTiming();
        Spawn(bodies, count);
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
        state.ResumeTiming();
        Delete(bodies);
        // The next tick closes what the deletions left.
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
    }
    state.counters["bodies"] = count;
}

BENCHMARK(BM_SpawnBodies)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteBodies)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

// Toys in rows of a hundred, apart, as the balls stand.
void SpawnToys(std::vector<NEntity*>& toys, int count)
{
    for (int i = 0; i < count; ++i)
        toys.push_back(SpawnCapsuleToy(Vec3(2.5f * float(i % 100), 2.5f * float(i / 100), 5.0f)));
}

void DeleteToys(std::vector<NEntity*>& toys)
{
    for (NEntity* toy : toys)
        DeleteEntity(toy);
    toys.clear();
}

void BM_SpawnCapsuleToys(benchmark::State& state)
{
    PrepareCapsuleToys();
    const int count = static_cast<int>(state.range(0));
    std::vector<NEntity*> toys;
    toys.reserve(count);
    for (auto _ : state)
    {
        SpawnToys(toys, count);
        state.PauseTiming();
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
        DeleteToys(toys);
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
        state.ResumeTiming();
    }
    state.counters["bodies"] = count;
}

void BM_DeleteCapsuleToys(benchmark::State& state)
{
    PrepareCapsuleToys();
    const int count = static_cast<int>(state.range(0));
    std::vector<NEntity*> toys;
    toys.reserve(count);
    for (auto _ : state)
    {
        state.PauseTiming();
        SpawnToys(toys, count);
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
        state.ResumeTiming();
        DeleteToys(toys);
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
    }
    state.counters["bodies"] = count;
}

BENCHMARK(BM_SpawnCapsuleToys)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteCapsuleToys)->Arg(1000)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
