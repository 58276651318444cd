// Spawning and deleting 1,000 to 20,000 bodies, as a level's load and unload
// or a game's end do: each body has spatial, collision and physics components
// loaded from their blocks and a driver that moves it, and has been ticked
// once before it goes. Deleting, like spawning, costs the same per body
// whatever the count (20,000 bodies take at most five times as long as 5,000).

#include "components/ContactComponentServices.h"
#include "core/NTickMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "physics/CollisionContactServices.h"
#include "physics/NCollisionComponent.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "programs/common/EngineParts.h"
#include "tests/physics/BounceDriver.h"
#include "tests/support/DefinitionFiles.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace
{
constexpr uint8_t kAllGroups = kFrameGroup | kFixedStepGroup | kLateGroup;

struct Body
{
    NEntity* entity = nullptr;
    BounceDriver* driver = nullptr;
};

Body MakeBody(int i)
{
    char position[2][32];
    snprintf(position[0], sizeof(position[0]), "%d", i % 100);
    snprintf(position[1], sizeof(position[1]), "%d", i / 100);
    const NDefNode spatial = Node(
        "Spatial", {}, {Node("Position", {}, {Node("Vector", {{"X", position[0]}, {"Y", position[1]}, {"Z", "5"}})})});
    const NDefNode collision =
        Node("Collision", {},
             {Node("Primitive", {{"Type", "Sphere"}, {"Default", "true"}, {"Response", "bounce"}},
                   {Node("Shape", {{"Radius", "0.4"}})})});
    const NDefNode physics = Node("Physics", {},
                                  {Node("Constants", {{"Default", "true"}, {"JumpTime", "0.5"}}, {Node("Jump", {{"Height", "2"}})}),
                                   Node("Bounce", {{"Remaining", "-1"}})});
    Body body;
    body.entity = new NEntity();
    NArray<NString> strings;
    CreateComponent<NSpatialComponent>(body.entity)->Load(spatial, strings, false);
    CreateComponent<NCollisionComponent>(body.entity)->Load(collision, strings, false);
    NPhysicsComponent* movement = CreateComponent<NPhysicsComponent>(body.entity);
    movement->Load(physics, strings, false);
    movement->PostLoad(NHandle(), false);
    body.driver = new BounceDriver(movement);
    return body;
}

void Spawn(std::vector<Body>& bodies, int count)
{
    for (int i = 0; i < count; ++i)
        bodies.push_back(MakeBody(i));
}

// In the order they were made, as an unload goes through its entities.
void Delete(std::vector<Body>& bodies)
{
    for (Body& body : bodies)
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
    std::vector<Body> bodies;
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
    std::vector<Body> bodies;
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
} // namespace

BENCHMARK_MAIN();
