#pragma once
// The table the physics benchmarks run on: a triangle mesh the size of the
// game's table (64 x 32 cells of one unit, 4096 triangles) with gentle bumps,
// built the way the table builder hands mesh data over, blocking and in
// collision group 2 as the game's world has it.

#include "physics/NCollisionTriMesh.h"
#include "physics/NTransformSource.h"
#include "render/NM3DObject.h"
#include "render/VertexUsage.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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

inline bool AlwaysBlocks(NCollisionInterface*, NCollisionInterface*)
{
    return true;
}

inline constexpr int kCellsX = 64;
inline constexpr int kCellsY = 32;
inline constexpr float kCellSize = 1.0f;

// The mesh comes as the table builder hands it over: one object with a
// POSITION stream and a 16-bit triangle list, blocks from new[].
inline void BuildTable(NCollisionTriMesh& mesh)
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

// Builds the table, places it at the source and makes it a blocker in group 2.
inline void PlaceTable(NCollisionTriMesh& table, NTransformSource& source)
{
    table.SetTransformSource(&source);
    BuildTable(table);
    table.TransformVertices();
    table.SetGroupMask(2);
    table.GetBlockerQueries().Add(&AlwaysBlocks);
}
