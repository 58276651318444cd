// Spawning and deleting 1,000 to 20,000 bodies, as a level's load and unload
// or a game's end do: bouncing balls, each with spatial, collision and physics
// components loaded from their blocks and a driver that moves it, and the
// game's capsule toys, spawned from their definition and deleted as the game
// deletes its objects; each has been ticked once before it goes. Deleting,
// like spawning, costs the same per body whatever the count (20,000 bodies
// take at most five times as long as 5,000).

#include "bench/components/BouncingBall.h"
#include "bench/components/CapsuleToys.h"
#include "bench/components/SpawnAndDelete.h"
#include "components/ContactComponentServices.h"
#include "entity/EntitySpawn.h"
#include "physics/CollisionContactServices.h"
#include "programs/common/EngineParts.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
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

// Toys in rows of a hundred, apart, as the balls stand.
void SpawnToys(std::vector<NEntity*>& toys, int count)
{
    for (int i = 0; i < count; ++i)
        toys.push_back(SpawnCapsuleToy(ToyInRows(i)));
}

// As the game deletes its objects.
void DeleteToys(std::vector<NEntity*>& toys)
{
    for (NEntity* toy : toys)
        DeleteEntity(toy);
    toys.clear();
}

// The loop over a list of the bodies made.
template <typename Body, void (*SpawnAll)(std::vector<Body>&, int), void (*DeleteAll)(std::vector<Body>&)>
void RunBodies(benchmark::State& state, bool timeDeleting)
{
    std::vector<Body> bodies;
    bodies.reserve(static_cast<size_t>(state.range(0)));
    SpawnAndDelete(
        state, timeDeleting, [&bodies](int count) { SpawnAll(bodies, count); }, [&bodies] { DeleteAll(bodies); });
}

void BM_SpawnBodies(benchmark::State& state)
{
    Prepare();
    RunBodies<BouncingBall, Spawn, Delete>(state, false);
}

void BM_DeleteBodies(benchmark::State& state)
{
    Prepare();
    RunBodies<BouncingBall, Spawn, Delete>(state, true);
}

void BM_SpawnCapsuleToys(benchmark::State& state)
{
    PrepareCapsuleToys();
    RunBodies<NEntity*, SpawnToys, DeleteToys>(state, false);
}

void BM_DeleteCapsuleToys(benchmark::State& state)
{
    PrepareCapsuleToys();
    RunBodies<NEntity*, SpawnToys, DeleteToys>(state, true);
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
