/*
 * Checks every object first and only then builds the merged one, so a refusal leaves the array
 * untouched. The merge walks the objects once, copying positions and shifted indices into blocks
 * sized from the totals of the checking pass, and frees each object after its data is copied.
 */
#include "game/MeshMerge.h"

#include "core/NLog.h"
#include "game/NMeshPart.h"
#include "render/NM3DObject.h"
#include "render/VertexUsage.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr size_t kPositionStride = 3 * sizeof(float);

// Why the object cannot be merged, or null.
const char* CheckObject(const NM3DObject& object)
{
    // The checks below test mStreamCount but read mStreams[0]; their agreement here is what makes
    // that access valid.
    if (object.mStreamCount != object.mStreams.GetCount())
        return "stream count differs from its stream list";
    if (object.mVertexCount > 0)
    {
        if (object.mStreamCount == 0)
            return "vertices without positions";
        const NM3DStream& positions = object.mStreams[0];
        if (positions.mUsage != kVertexUsagePosition || positions.mComponentSize != sizeof(float) ||
            positions.mComponentCount != 3)
            return "first stream is not the positions as three floats";
        if (positions.mData == nullptr)
            return "positions without data";
    }
    if (object.mIndexCount % 3 != 0)
        return "index count is no whole number of triangles";
    if (object.mIndexCount > 0 && object.mIndexData == nullptr)
        return "indices without data";
    // Each index is held against its own object's vertex count. Once shifted, one that is too
    // large would silently point into the next object's vertices. An object without vertices can
    // have no indices.
    for (uint32_t i = 0; i < object.mIndexCount; ++i)
    {
        if (object.mIndexData[i] >= object.mVertexCount)
            return "index past its vertices";
    }
    return nullptr;
}

// Returns false so that the caller can log and refuse in a single return.
bool Refuse(uint32_t objectIndex, const char* fault)
{
    char line[160];
    snprintf(line, sizeof(line), "Mesh objects not merged: object %u: %s", static_cast<unsigned>(objectIndex),
             fault);
    WriteLogLine(line);
    return false;
}
}

bool MergeMeshObjects(NArray<NM3DObject>& objects)
{
    if (objects.GetCount() == 0)
    {
        WriteLogLine("Mesh objects not merged: the model has no objects");
        return false;
    }
    // The sums are 64 bits wide so that large 32-bit counts cannot wrap round and slip under the
    // limit.
    uint64_t vertexTotal = 0;
    uint64_t indexTotal = 0;
    for (uint32_t o = 0; o < objects.GetCount(); ++o)
    {
        if (const char* fault = CheckObject(objects[o]))
            return Refuse(o, fault);
        vertexTotal += objects[o].mVertexCount;
        indexTotal += objects[o].mIndexCount;
    }
    // Exactly 65536 vertices still pass, as the highest index is then 65535. The line logged names
    // the last object, although the total is what is refused.
    if (vertexTotal > kMaxMeshPartVertices)
        return Refuse(objects.GetCount() - 1, "all vertices together do not fit 16-bit indices");

    NM3DObject merged;
    merged.mVertexCount = static_cast<uint32_t>(vertexTotal);
    merged.mIndexCount = static_cast<uint32_t>(indexTotal);
    merged.mIndexData = new uint16_t[merged.mIndexCount];
    NM3DStream positions;
    positions.mUsage = kVertexUsagePosition;
    positions.mComponentSize = sizeof(float);
    positions.mComponentCount = 3;
    positions.mData = new uint8_t[kPositionStride * merged.mVertexCount];

    uint32_t base = 0;
    uint32_t nextIndex = 0;
    for (NM3DObject& object : objects)
    {
        // After an object of 4 vertices, the next one's index 2 becomes 6. The cast loses nothing,
        // because the checks keep every sum below 65536.
        for (uint32_t i = 0; i < object.mIndexCount; ++i)
            merged.mIndexData[nextIndex++] = static_cast<uint16_t>(object.mIndexData[i] + base);
        // An object without vertices may have no streams at all, so its first one must not be
        // read.
        if (object.mVertexCount > 0)
        {
            std::memcpy(positions.mData + kPositionStride * base, object.mStreams[0].mData,
                        kPositionStride * object.mVertexCount);
        }
        base += object.mVertexCount;
        NM3DObject::Free(object);
    }
    merged.mStreams.Add(positions);
    merged.mStreamCount = 1;

    objects.RemoveAll();
    // The new blocks pass to the array with this record, which is why merged is not freed here.
    objects.Add(merged);
    return true;
}
