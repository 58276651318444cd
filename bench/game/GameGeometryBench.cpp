// What the game's procedural geometry costs: the drawn and the collision
// table built when a world is spawned, and one fixed step of a grown tree.

#include "game/MeshMerge.h"
#include "game/TableMesh.h"
#include "game/TreeBranch.h"
#include "physics/NCollisionTriMesh.h"
#include "platform/Platform.h"
#include "render/NM3DObject.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
void BuildDrawnTable(benchmark::State& state)
{
    TableDimensions dimensions;
    GetDefaultTableDimensions(dimensions);
    for (auto _ : state)
    {
        NArray<NM3DObject> objects;
        BuildTableMesh(dimensions, dimensions.mRenderSegments, objects);
        benchmark::DoNotOptimize(objects.GetItems());
        for (NM3DObject& object : objects)
            NM3DObject::Free(object);
    }
}
BENCHMARK(BuildDrawnTable);

void BuildCollisionTable(benchmark::State& state)
{
    TableDimensions dimensions;
    GetDefaultTableDimensions(dimensions);
    for (auto _ : state)
    {
        NCollisionTriMesh mesh;
        BuildTableCollisionMesh(dimensions, mesh);
        benchmark::DoNotOptimize(mesh.GetVertexCount());
    }
}
BENCHMARK(BuildCollisionTable);

// Growth, sway and leaves of every node of a tree with the given pairs.
void UpdateTree(benchmark::State& state)
{
    PlatformSrand(1);
    TreeBranch root;
    std::vector<TreeLeaf> leaves(2 * static_cast<size_t>(state.range(0)));
    for (int64_t pair = 0; pair < state.range(0); ++pair)
    {
        TreeBranch* tip = root.PickGrowthTip();
        TreeBranch* c0 = new TreeBranch(tip);
        TreeBranch* c1 = new TreeBranch(tip);
        tip->BalancePair();
        c0->SetLeaf(&leaves[2 * pair]);
        c1->SetLeaf(&leaves[2 * pair + 1]);
    }
    float time = 0.0f;
    for (auto _ : state)
    {
        time += 1.0f / 60.0f;
        root.Update(1.0f / 60.0f, time);
        benchmark::DoNotOptimize(leaves.data());
    }
}
BENCHMARK(UpdateTree)->Arg(8)->Arg(64);
}

BENCHMARK_MAIN();
