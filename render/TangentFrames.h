#pragma once
// Tangent frames of an indexed triangle list for normal mapping: for every
// vertex, from the first triangle that uses it, the tangent and binormal
// along its texture coordinates' u and v, made perpendicular to its normal.
// The normals are normalised in place. A vertex no triangle uses keeps its
// normal and outputs. Degenerate texture coordinates or lengths give zero
// vectors, never NaN or infinity. 32-bit float arithmetic throughout.

#include "core/NVector.h"

#include <cstdint>

void ComputeTangentFrames(Vec3* binormals, Vec3* tangents, Vec3* normals, const Vec2* texCoords, uint32_t vertexCount,
                          uint32_t indexCount, const uint16_t* indices, const Vec3* positions);
