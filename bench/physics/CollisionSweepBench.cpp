// A ball swept across a bumpy triangle mesh the size of the game's table
// (64 x 32 cells, 4096 triangles): what one fixed step of a rolling ball
// costs the collision code.

#include "bench/physics/BenchTable.h"
#include "physics/CollisionQueries.h"
#include "physics/NCollisionMgr.h"
#include "physics/NCollisionSphere.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_SphereSweepOverTable(benchmark::State& state)
{
    FixedSource tableAt(Vec3(0.0f, 0.0f, 0.0f));
    NCollisionTriMesh table;
    PlaceTable(table, tableAt);

    FixedSource ballAt{Vec3()};
    NCollisionSphere ball;
    ball.SetRadius(0.5f);
    ball.SetTransformSource(&ballAt);

    const NArray<NCollisionInterface*>& candidates = NCollisionMgr::GetInstance()->GetPrimitiveList();
    NArray<NCollisionHit> hits;
    int step = 0;
    double records = 0.0;
    for (auto _ : state)
    {
        // A ball dropping onto the table while rolling, at a new spot each time.
        const float x = 2.0f + float(step % 59);
        const float y = 2.0f + float((step / 59) % 27);
        ++step;
        const Vec3 from(x, y, 0.7f);
        const Vec3 to(x + 0.6f, y + 0.3f, 0.3f);
        benchmark::DoNotOptimize(SweepPrimitive(&ball, from, to, candidates, hits, 0, 2));
        records += double(hits.GetCount());
    }
    state.counters["triangles"] = double(table.GetIndexCount() / 3);
    // Contacts plus the final record, per sweep.
    state.counters["records"] = benchmark::Counter(records, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SphereSweepOverTable);
} // namespace

BENCHMARK_MAIN();
