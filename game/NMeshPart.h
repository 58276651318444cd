#pragma once
// Procedural mesh pieces before they become mesh objects. A part is a growing
// list of vertices with a 16-bit triangle list into them; pieces are built in
// parts of their own and appended to the part of the object they belong to,
// and the finished part is converted into an object record (NM3DObject) whose
// blocks then belong to the caller. Plain data, main thread.

#include "core/NArray.h"
#include "core/NVector.h"

#include <cstdint>

struct NM3DObject;

// The most vertices a 16-bit triangle list can reach.
inline constexpr uint32_t kMaxMeshPartVertices = 65536;

struct NMeshVertex
{
    Vec3 mPosition;
    Vec3 mNormal;
    Vec2 mTexCoord;
    uint8_t mColor[4] = {0, 0, 0, 255}; // R, G, B, A

    NMeshVertex() = default;
    NMeshVertex(const Vec3& position, const Vec3& normal, uint8_t grey)
        : mPosition(position), mNormal(normal), mColor{grey, grey, grey, 255}
    {
    }
};

class NMeshPart
{
public:
    // Appends the vertex; its index is the vertex count before the call.
    void AddVertex(const NMeshVertex& vertex) { mVertices.Add(vertex); }
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);

    // Appends the other part's vertices, then its indices shifted by this
    // part's vertex count before the call. Refused (false, nothing changed)
    // when the vertices would no longer fit 16-bit indices.
    bool Append(const NMeshPart& other);

    // Fills a fresh object record: stream POSITION (3 floats), NORMAL (3
    // floats), TEXCOORD 0 (2 floats) and, with colours, COLOR (4 bytes R, G,
    // B, A), in this order, and the triangle list. The record owns its new
    // blocks (NM3DObject::Free).
    void BuildObject(NM3DObject& out, bool withColors) const;

    NArray<NMeshVertex> mVertices;
    NArray<uint16_t> mIndices; // three per triangle, each below the vertex count
};
