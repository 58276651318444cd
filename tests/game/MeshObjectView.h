/*
 * Copies a record's index block and vertex streams into vectors sorted by stream usage, one entry
 * per vertex. The copies stay valid after the record is freed; FreeObjects does that freeing for a
 * whole array.
 */
#pragma once
// Reads the streams of a mesh object record back into plain vectors, so the
// game's mesh tests can look at every vertex and triangle.

#include "core/NArray.h"
#include "core/NVector.h"
#include "render/NM3DObject.h"
#include "render/VertexUsage.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

struct MeshObjectView
{
    explicit MeshObjectView(const NM3DObject& object)
    {
        indices.assign(object.mIndexData, object.mIndexData + object.mIndexCount);
        for (const NM3DStream& stream : object.mStreams)
        {
            for (uint32_t v = 0; v < object.mVertexCount; ++v)
            {
                // A stream holds one attribute packed without gaps: for three floats, vertex 2
                // starts at byte 2 * 4 * 3 = 24.
                const uint8_t* at = stream.mData + size_t(v) * stream.mComponentSize * stream.mComponentCount;
                // Components a float stream lacks stay 0, and it may have three at most. Byte
                // streams skip the copy and are read through at.
                float f[3] = {};
                if (stream.mComponentSize == sizeof(float))
                    std::memcpy(f, at, stream.mComponentCount * sizeof(float));
                if (stream.mUsage == kVertexUsagePosition)
                    positions.push_back(Vec3(f[0], f[1], f[2]));
                else if (stream.mUsage == kVertexUsageNormal)
                    normals.push_back(Vec3(f[0], f[1], f[2]));
                else if (stream.mUsage == kVertexUsageTexCoord0)
                    texCoords.push_back(Vec2(f[0], f[1]));
                else if (stream.mUsage == kVertexUsageColor)
                    colors.push_back({at[0], at[1], at[2], at[3]});
            }
        }
    }

    uint32_t TriangleCount() const { return static_cast<uint32_t>(indices.size() / 3); }

    std::vector<uint16_t> indices;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> texCoords;
    std::vector<std::array<uint8_t, 4>> colors;
};

// Frees every object's blocks and empties the array.
inline void FreeObjects(NArray<NM3DObject>& objects)
{
    // Freeing comes first, since RemoveAll drops the records that point to the blocks.
    for (NM3DObject& object : objects)
        NM3DObject::Free(object);
    objects.RemoveAll();
}
