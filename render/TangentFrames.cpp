/*
 * Builds a unit normal, tangent and binormal for each vertex in two passes over the mesh. The
 * first pass notes where each vertex first appears in the index list. The second takes the
 * triangle around that place, solves its edges against its texture coordinate differences, and
 * straightens the result against the vertex normal. One triangle decides for each vertex, so
 * nothing is averaged and the result depends on index order.
 */
#include "render/TangentFrames.h"

#include <cmath>
#include <vector>

namespace
{
// The unit vector, or zero when the length is zero or not finite.
Vec3 Normalized(const Vec3& v)
{
    const float length = Vec3Length(v);
    // The inverse is tested as well because a tiny length can be finite while its inverse is not:
    // 1e-39 gives infinity.
    const float inverse = 1.0f / length;
    if (!std::isfinite(length) || !std::isfinite(inverse))
        return Vec3();
    return v * inverse;
}
} // namespace

void ComputeTangentFrames(Vec3* binormals, Vec3* tangents, Vec3* normals, const Vec2* texCoords, uint32_t vertexCount,
                          uint32_t indexCount, const uint16_t* indices, const Vec3* positions)
{
    // The first position of each vertex in the index list.
    constexpr uint32_t kUnused = UINT32_MAX;
    std::vector<uint32_t> first(vertexCount, kUnused);
    for (uint32_t j = 0; j < indexCount; ++j)
    {
        if (indices[j] < vertexCount && first[indices[j]] == kUnused)
            first[indices[j]] = j;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint32_t j = first[v];
        if (j == kUnused)
            continue;
        // For j = 7 the corner is 1 and the triangle starts at 6, so p1 comes from place 8 and p2
        // from 6, which keeps the winding.
        const uint32_t corner = j % 3;
        const uint32_t start = j - corner;
        // One or two indices left over at the end form no triangle.
        if (start + 2 >= indexCount)
            continue;
        const uint32_t p1 = indices[start + (corner + 1) % 3];
        const uint32_t p2 = indices[start + (corner + 2) % 3];
        if (p1 >= vertexCount || p2 >= vertexCount)
            continue;
        const Vec3 e1 = positions[p1] - positions[v];
        const Vec3 e2 = positions[p2] - positions[v];
        const float du1 = texCoords[p1].x - texCoords[v].x;
        const float dv1 = texCoords[p1].y - texCoords[v].y;
        const float du2 = texCoords[p2].x - texCoords[v].x;
        const float dv2 = texCoords[p2].y - texCoords[v].y;
        // Zero area in texture space makes this infinite, which the test below catches.
        const float r = 1.0f / (du1 * dv2 - du2 * dv1);
        Vec3 t;
        Vec3 b;
        // Texture coordinates without area give no direction.
        if (std::isfinite(r))
        {
            t = Normalized((e1 * dv2 - e2 * dv1) * r);
            b = Normalized((e2 * du1 - e1 * du2) * r);
        }
        const Vec3 n = Normalized(normals[v]);
        normals[v] = n;
        const Vec3 tangent = t - n * Vec3Dot(n, t);
        const Vec3 binormal = b - n * Vec3Dot(n, b) - tangent * Vec3Dot(tangent, b);
        tangents[v] = Normalized(tangent);
        binormals[v] = Normalized(binormal);
    }
}
