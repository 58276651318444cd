#pragma once
// Vertex usage numbers: what a vertex stream holds. Mesh records, vertex
// element descriptions and technique attribute maps share them.

#include <cstdint>

inline constexpr uint32_t kVertexUsagePosition = 0; // packed float x, y, z per vertex
inline constexpr uint32_t kVertexUsageNormal = 1;
inline constexpr uint32_t kVertexUsageTangent = 2;
inline constexpr uint32_t kVertexUsageBinormal = 3;
inline constexpr uint32_t kVertexUsageColor = 4;     // four bytes red, green, blue, alpha
inline constexpr uint32_t kVertexUsageTexCoord0 = 5; // TEXCOORDn is 5 + n
inline constexpr uint32_t kVertexUsageBlendIndices = 13;
inline constexpr uint32_t kVertexUsageBlendWeight = 14;
inline constexpr uint32_t kVertexUsageNone = 16;

// Streams of these usages are fed as unsigned bytes, all others as floats.
inline constexpr bool IsByteVertexUsage(uint32_t usage)
{
    return usage == kVertexUsageColor || usage == kVertexUsageBlendIndices;
}
