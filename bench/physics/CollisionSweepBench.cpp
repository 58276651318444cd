// A ball swept across a bumpy triangle mesh the size of the game's table
// (64 x 32 cells, 4096 triangles): what one fixed step of a rolling ball
// costs the collision code.

#include "physics/CollisionQueries.h"
#include "physics/NCollisionMgr.h"
#include "physics/NCollisionSphere.h"
#include "physics/NCollisionTriMesh.h"
#include "physics/NTransformSource.h"
#include "render/NM3DObject.h"
#include "render/VertexUsage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
class FixedSource : public NTransformSource
{
public:
    explicit FixedSource(const Vec3& position) : mPosition(position) {}
    void GetPosition(Vec3& out) const override { out = mPosition; }
    void GetRotation(Quat& out, int32_t /*flag*/) const override { out = Quat(); }
    void GetScale(Vec3& out) const override { out = Vec3(1.0f, 1.0f, 1.0f); }
    NRTTIBase* GetOwner() const override { return nullptr; }

    Vec3 mPosition;
};

bool AlwaysBlocks(NCollisionInterface*, NCollisionInterface*)
{
    return true;
}

constexpr int kCellsX = 64;
constexpr int kCellsY = 32;
constexpr float kCellSize = 1.0f;

// The mesh comes as the table builder hands it over: one object with a
// POSITION stream and a 16-bit triangle list, blocks from new[].
void BuildTable(NCollisionTriMesh& mesh)
{
    constexpr uint32_t vertexCount = (kCellsX + 1) * (kCellsY + 1);
    NM3DStream positions;
    positions.mUsage = kVertexUsagePosition;
    positions.mComponentSize = sizeof(float);
    positions.mComponentCount = 3;
    positions.mData = new uint8_t[vertexCount * 3 * sizeof(float)];
    uint8_t* out = positions.mData;
    for (int y = 0; y <= kCellsY; ++y)
    {
        for (int x = 0; x <= kCellsX; ++x)
        {
            // Gentle bumps so neighbouring triangles are not coplanar.
            const float xyz[3] = {float(x) * kCellSize, float(y) * kCellSize,
                                  0.05f * std::sin(0.7f * float(x)) * std::cos(0.9f * float(y))};
            std::memcpy(out, xyz, sizeof(xyz));
            out += sizeof(xyz);
        }
    }
    NM3DObject object;
    object.mStreams.Add(positions);
    object.mStreamCount = 1;
    object.mVertexCount = vertexCount;
    object.mIndexCount = kCellsX * kCellsY * 6;
    object.mIndexData = new uint16_t[object.mIndexCount];
    uint16_t* index = object.mIndexData;
    for (int y = 0; y < kCellsY; ++y)
    {
        for (int x = 0; x < kCellsX; ++x)
        {
            const uint16_t a = uint16_t(y * (kCellsX + 1) + x);
            const uint16_t b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + kCellsX + 1);
            const uint16_t d = uint16_t(c + 1);
            for (uint16_t i : {a, b, d, a, d, c})
                *index++ = i;
        }
    }
    mesh.BuildFromMesh(1, &object);
}

void BM_SphereSweepOverTable(benchmark::State& state)
{
    FixedSource tableAt(Vec3(0.0f, 0.0f, 0.0f));
    NCollisionTriMesh table;
    table.SetTransformSource(&tableAt);
    BuildTable(table);
    table.TransformVertices();
    table.SetGroupMask(2);
    table.GetBlockerQueries().Add(&AlwaysBlocks);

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
