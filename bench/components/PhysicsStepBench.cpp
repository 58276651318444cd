// Whole fixed steps of bodies over the table mesh (4096 triangles), one step
// being the tick manager's fixed-step group: bouncing balls, each with
// spatial, collision and physics components loaded from their blocks and a
// controller that drives it as a body without input; and the game's capsule
// toys, spawned from their definition with all their components (their
// 8-unit blast-radius sensor among them). Run for 1 to 10,000 bodies: the
// collision grid and the tick manager's sort keep a step's cost close to
// proportional to the body count (a game needs 5,000 at 60 steps a second
// and 10,000 at 25 on one core).

#include "bench/components/BouncingBall.h"
#include "bench/components/CapsuleToys.h"
#include "bench/physics/BenchTable.h"
#include "components/ContactComponentServices.h"
#include "core/NTickMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/EntitySpawn.h"
#include "entity/NEntity.h"
#include "programs/common/EngineParts.h"
#include "physics/CollisionContactServices.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionMgr.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "tests/support/DefinitionFiles.h"
#include "tests/physics/BounceDriver.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
struct Body
{
    NEntity* entity = nullptr;
    BounceDriver* driver = nullptr;
    NSpatialState start; // where it stood on the table at spawn
};

Body MakeBody(float x, float y, float z)
{
    const BouncingBall ball = MakeBouncingBall(x, y, z);
    return Body{ball.entity, ball.driver, GetComponent<NSpatialComponent>(ball.entity)->GetCurrent()};
}

void BM_FixedStepsOfBouncingBalls(benchmark::State& state)
{
    RegisterEngineParts();
    InstallContactComponentServices();
    SetCollisionContactServices(&GetContactComponentServices());
    FixedSource tableAt(Vec3(0.0f, 0.0f, 0.0f));
    NCollisionTriMesh table;
    PlaceTable(table, tableAt);

    const int count = static_cast<int>(state.range(0));
    std::vector<Body> bodies;
    constexpr int kColumns = 45;
    for (int i = 0; i < count; ++i)
    {
        const float x = 1.0f + 1.4f * static_cast<float>(i % kColumns);
        const float y = 1.0f + 1.35f * static_cast<float>(i / kColumns);
        bodies.push_back(MakeBody(x, y, 6.0f + static_cast<float>(i % 7)));
    }
    constexpr float kStep = 1.0f / 60.0f;
    for (auto _ : state)
    {
        NTickMgr::GetInstance()->Tick(kStep, 2);
        // A ball that bounced off the table is put back, as the game puts back its toys.
        for (Body& body : bodies)
        {
            NSpatialComponent* spatial = GetComponent<NSpatialComponent>(body.entity);
            if (spatial->GetCurrent().mPosition.z < -5.0f)
            {
                spatial->GetCurrent() = body.start;
                spatial->SnapToCurrent();
            }
        }
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bodies"] = count;

    for (Body& body : bodies)
    {
        delete body.driver;
        body.entity->DeleteComponents();
        delete body.entity;
    }
}
// The body counts both kinds of body run for.
void BodyCounts(benchmark::internal::Benchmark* benchmark)
{
    for (int count : {1, 100, 1000, 5000, 10000})
        benchmark->Arg(count);
}
BENCHMARK(BM_FixedStepsOfBouncingBalls)->Apply(BodyCounts)->Unit(benchmark::kMicrosecond);

// Capsule toys a little more than a toy's width apart, in rows over the table
// and beyond it, as the balls stand; each puts itself back when it falls off.
void BM_FixedStepsOfCapsuleToys(benchmark::State& state)
{
    PrepareCapsuleToys();
    FixedSource tableAt(Vec3(0.0f, 0.0f, 0.0f));
    NCollisionTriMesh table;
    PlaceTable(table, tableAt);

    const int count = static_cast<int>(state.range(0));
    std::vector<NEntity*> toys;
    std::vector<NSpatialState> starts;
    constexpr int kColumns = 25;
    for (int i = 0; i < count; ++i)
    {
        const float x = 1.5f + 2.5f * static_cast<float>(i % kColumns);
        const float y = 1.5f + 2.5f * static_cast<float>(i / kColumns);
        toys.push_back(SpawnCapsuleToy(Vec3(x, y, 6.0f + static_cast<float>(i % 7))));
        starts.push_back(GetComponent<NSpatialComponent>(toys.back())->GetCurrent());
    }
    constexpr float kStep = 1.0f / 60.0f;
    for (auto _ : state)
    {
        NTickMgr::GetInstance()->Tick(kStep, 2);
        for (size_t i = 0; i < toys.size(); ++i)
        {
            NSpatialComponent* spatial = GetComponent<NSpatialComponent>(toys[i]);
            if (spatial->GetCurrent().mPosition.z < -5.0f)
            {
                spatial->GetCurrent() = starts[i];
                spatial->SnapToCurrent();
            }
        }
    }
    state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bodies"] = count;

    for (NEntity* toy : toys)
        DeleteEntity(toy);
}
BENCHMARK(BM_FixedStepsOfCapsuleToys)->Apply(BodyCounts)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
