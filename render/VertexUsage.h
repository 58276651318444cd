#pragma once
// Vertex usage numbers: what a vertex stream holds. Mesh records, vertex
// element descriptions and technique attribute maps share them.

#include <cstdint>

inline constexpr uint32_t kVertexUsagePosition = 0; // packed float x, y, z per vertex
inline constexpr uint32_t kVertexUsageNone = 16;
