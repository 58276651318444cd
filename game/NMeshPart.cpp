/*
 * Gathers vertices and 16-bit triangle indices, joins parts and converts a part into an object
 * with one block per vertex attribute. Indices count from the part's own first vertex, so Append
 * has to shift those it takes over. BuildObject copies everything into new blocks and leaves the
 * part as it was, so the part can be built again or extended afterwards.
 */
#include "game/NMeshPart.h"

#include "render/NM3DObject.h"
#include "render/VertexUsage.h"

#include <cstring>

namespace
{
// A stream record over a new block of count x size bytes.
NM3DStream MakeStream(uint32_t usage, uint32_t componentSize, uint32_t componentCount, uint32_t vertexCount)
{
    NM3DStream stream;
    stream.mUsage = usage;
    stream.mComponentSize = componentSize;
    stream.mComponentCount = componentCount;
    // The block is not initialised; the caller has to write every vertex.
    stream.mData = new uint8_t[size_t(vertexCount) * componentSize * componentCount];
    return stream;
}
}

// The numbers are narrowed to 16 bits unchecked: 65536 would become 0. The caller must keep them
// below the vertex count.
void NMeshPart::AddTriangle(uint32_t a, uint32_t b, uint32_t c)
{
    mIndices.Add(static_cast<uint16_t>(a));
    mIndices.Add(static_cast<uint16_t>(b));
    mIndices.Add(static_cast<uint16_t>(c));
}

bool NMeshPart::Append(const NMeshPart& other)
{
    const uint32_t base = mVertices.GetCount();
    // Tested before anything is added, so a refusal changes neither list. The 64-bit sum cannot
    // wrap.
    if (uint64_t(base) + other.mVertices.GetCount() > kMaxMeshPartVertices)
        return false;
    for (const NMeshVertex& vertex : other.mVertices)
        mVertices.Add(vertex);
    // With 10 vertices here before the call, the other part's index 2 becomes 12.
    for (uint16_t index : other.mIndices)
        mIndices.Add(static_cast<uint16_t>(index + base));
    return true;
}

void NMeshPart::BuildObject(NM3DObject& out, bool withColors) const
{
    const uint32_t count = mVertices.GetCount();
    out = NM3DObject();
    out.mVertexCount = count;
    out.mIndexCount = mIndices.GetCount();
    out.mIndexData = new uint16_t[mIndices.GetCount()];
    // memcpy needs valid pointers even for zero bytes, so an empty list is skipped.
    if (mIndices.GetCount() > 0)
        std::memcpy(out.mIndexData, mIndices.GetItems(), mIndices.GetCount() * sizeof(uint16_t));

    NM3DStream positions = MakeStream(kVertexUsagePosition, sizeof(float), 3, count);
    NM3DStream normals = MakeStream(kVertexUsageNormal, sizeof(float), 3, count);
    NM3DStream texCoords = MakeStream(kVertexUsageTexCoord0, sizeof(float), 2, count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const NMeshVertex& vertex = mVertices[i];
        // Going through plain float arrays keeps the streams tightly packed whatever the layout of
        // the vector types: the position of vertex 2 starts at byte 24.
        const float position[3] = {vertex.mPosition.x, vertex.mPosition.y, vertex.mPosition.z};
        const float normal[3] = {vertex.mNormal.x, vertex.mNormal.y, vertex.mNormal.z};
        const float texCoord[2] = {vertex.mTexCoord.x, vertex.mTexCoord.y};
        std::memcpy(positions.mData + size_t(i) * sizeof(position), position, sizeof(position));
        std::memcpy(normals.mData + size_t(i) * sizeof(normal), normal, sizeof(normal));
        std::memcpy(texCoords.mData + size_t(i) * sizeof(texCoord), texCoord, sizeof(texCoord));
    }
    out.mStreams.Add(positions);
    out.mStreams.Add(normals);
    out.mStreams.Add(texCoords);
    if (withColors)
    {
        NM3DStream colors = MakeStream(kVertexUsageColor, 1, 4, count);
        for (uint32_t i = 0; i < count; ++i)
            std::memcpy(colors.mData + size_t(i) * 4, mVertices[i].mColor, 4);
        out.mStreams.Add(colors);
    }
    // Taken from the list, 3 or 4 with colours, so that the two agree as MergeMeshObjects demands.
    out.mStreamCount = out.mStreams.GetCount();
}
