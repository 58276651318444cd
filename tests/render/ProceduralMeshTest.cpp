// Generated geometry against its golden values, and the tangent frames the
// spheres carry.

#include "render/NRenderable.h"
#include "render/NVertexBuffer.h"
#include "render/ProceduralMesh.h"
#include "render/TangentFrames.h"
#include "tests/render/RendererFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Checks generated geometry as plain data first and as device buffers last. The Build functions
// return flat arrays, three floats to a position and two to a texture coordinate, and the helpers
// below turn entries into vectors. Golden tests pin single vertices and runs of indices, because
// the index patterns depend on the exact vertex order. ComputeTangentFrames is also run alone on
// small hand-made input, both regular and degenerate. The last test goes through the Create
// functions on the renderer fixture and compares the uploaded bytes with a fresh build.
Vec3 PositionOf(const NMeshData& data, uint32_t i)
{
    return Vec3(data.mPositions[3 * i], data.mPositions[3 * i + 1], data.mPositions[3 * i + 2]);
}

Vec2 TexCoordOf(const NMeshData& data, uint32_t i)
{
    return Vec2(data.mTexCoords[2 * i], data.mTexCoords[2 * i + 1]);
}

// Copies count indices from first on. The range is not checked, so it must lie within mIndices.
std::vector<uint16_t> Indices(const NMeshData& data, size_t first, size_t count)
{
    return std::vector<uint16_t>(data.mIndices.begin() + static_cast<std::ptrdiff_t>(first),
                                 data.mIndices.begin() + static_cast<std::ptrdiff_t>(first + count));
}

// A failed ASSERT leaves only this helper; the calling test runs on.
void ExpectAllFinite(const std::vector<float>& values)
{
    for (float value : values)
        ASSERT_TRUE(std::isfinite(value));
}

TEST(ProceduralMesh, CountsOfEveryBuilder)
{
    struct Case
    {
        const char* name;
        NMeshData data;
        uint32_t vertices;
        size_t indices;
        bool normals;
        bool tangents;
    };
    // Icosphere: 20 faces of 12 + 11 + ... + 1 = 78 vertices give 1560, and 11 x 11 triangles per
    // face give 20 x 121 x 3 = 7260 indices. UV sphere: 65 x 33 = 2145 vertices and 64 x 32 x 6 =
    // 12288 indices. Tube: 33 x 2 = 66 vertices and 32 x 6 = 192 indices.
    const Case cases[] = {
        {"icosphere", BuildIcosphere(), 1560, 7260, true, true},
        {"UV sphere", BuildUVSphere(1.0f), 2145, 12288, true, true},
        {"tube", BuildTube(0.0f), 66, 192, true, false},
        {"quad", BuildQuad(), 4, 6, false, false},
        {"full-screen triangle", BuildFullScreenTriangle(), 3, 3, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.data.mVertexCount, c.vertices) << c.name;
        EXPECT_EQ(c.data.mPositions.size(), 3u * c.vertices) << c.name;
        EXPECT_EQ(c.data.mTexCoords.size(), 2u * c.vertices) << c.name;
        EXPECT_EQ(c.data.mIndices.size(), c.indices) << c.name;
        EXPECT_EQ(c.data.mNormals.size(), c.normals ? 3u * c.vertices : 0u) << c.name;
        EXPECT_EQ(c.data.mTangents.size(), c.tangents ? 3u * c.vertices : 0u) << c.name;
        // An index past the last vertex would make the device read outside the buffer.
        for (uint16_t index : c.data.mIndices)
            ASSERT_LT(index, c.vertices) << c.name;
        ExpectAllFinite(c.data.mNormals);
        ExpectAllFinite(c.data.mTangents);
    }
    // Rows of a face shrink from 12 vertices to 1, so row 3 starts at 12 + 11 + 10 = 33 and the
    // last row, a single vertex, at 77.
    EXPECT_EQ(TriangleRowOffset(0), 0u);
    EXPECT_EQ(TriangleRowOffset(1), 12u);
    EXPECT_EQ(TriangleRowOffset(3), 33u);
    EXPECT_EQ(TriangleRowOffset(11), 77u);
}

TEST(ProceduralMesh, IcosphereGoldens)
{
    const NMeshData ico = BuildIcosphere();
    // Vertex 0: the north pole of face 0.
    EXPECT_EQ(PositionOf(ico, 0), Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_FLOAT_EQ(TexCoordOf(ico, 0).x, 0.1f);
    EXPECT_FLOAT_EQ(TexCoordOf(ico, 0).y, 0.0f);
    // Face 0, r 0, c 11: net point 11.
    EXPECT_FLOAT_EQ(TexCoordOf(ico, 11).x, 0.2f);
    // The upper ring of an icosahedron lies at z = 1 / sqrt(5). Its angle from the pole is
    // 1.1071487, and divided by pi that is 0.3524164.
    EXPECT_NEAR(TexCoordOf(ico, 11).y, 0.35241637f, 1e-6f);
    // The seam copies: face 4's (0, 11) is net point 15 at u 1.0, face 9's (11, 0) net point 21 at 1.1.
    EXPECT_FLOAT_EQ(TexCoordOf(ico, 78 * 4 + 11).x, 1.0f);
    // Vertex 78 x 9 + 77 = 779. At the seam u runs on past 1 instead of wrapping to 0, or the
    // texture would be squeezed backwards across the last faces.
    EXPECT_FLOAT_EQ(TexCoordOf(ico, 78 * 9 + TriangleRowOffset(11)).x, 1.1f);
    // Not exactly 0: the sine of a single-precision 2 pi is about 1.75e-7, times the ring's radius
    // of 0.894 gives 1.56e-7.
    EXPECT_NEAR(PositionOf(ico, 78 * 4 + 11).y, 1.56e-7f, 5e-8f);
    // Face 2: edge r 0 at u 0.6, edge c 0 at u 0.4, its pole at 0.5.
    const uint32_t face2 = 78 * 2;
    EXPECT_FLOAT_EQ(TexCoordOf(ico, face2 + 5).x, 0.6f);
    EXPECT_FLOAT_EQ(TexCoordOf(ico, face2 + TriangleRowOffset(5)).x, 0.4f);
    EXPECT_FLOAT_EQ(TexCoordOf(ico, face2).x, 0.5f);
    for (uint32_t i = 0; i < ico.mVertexCount; ++i)
        ASSERT_NEAR(Vec3Length(PositionOf(ico, i)), 1.0f, 1e-5f) << i;
    EXPECT_EQ(Indices(ico, 0, 6), (std::vector<uint16_t>{0, 12, 1, 1, 13, 2}));
    // The eleventh and last triangle of row 0, which therefore fills indices 0 to 32.
    EXPECT_EQ(Indices(ico, 30, 3), (std::vector<uint16_t>{10, 22, 11}));
    // From row 1 on, triangles that point back to the row above are woven in, beginning with the
    // second cell: 13, 1, 12 joins two vertices of row 1 to vertex 1 of row 0.
    EXPECT_EQ(Indices(ico, 33, 15), (std::vector<uint16_t>{12, 23, 13, 13, 24, 14, 13, 1, 12, 14, 25, 15, 14, 2, 13}));
}

TEST(ProceduralMesh, UVSphereTubeQuadAndTriangleGoldens)
{
    const float radius = 2.5f;
    const NMeshData sphere = BuildUVSphere(radius);
    // 1056 = 16 x 65 + 16: ring 16 of 32 is the equator, and step 16 of 64 is a quarter turn, so
    // the point is (0, radius, 0) with u 0.25 and v 0.5.
    const Vec3 equator = PositionOf(sphere, 1056);
    EXPECT_NEAR(equator.x, 0.0f, 1e-6f);
    EXPECT_NEAR(equator.y, radius, 1e-6f);
    EXPECT_NEAR(equator.z, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(TexCoordOf(sphere, 1056).x, 0.25f);
    EXPECT_FLOAT_EQ(TexCoordOf(sphere, 1056).y, 0.5f);
    // Each ring has 65 vertices, so 65 is the one right below 0, and the two triangles share the
    // diagonal from 0 to 66.
    EXPECT_EQ(Indices(sphere, 0, 6), (std::vector<uint16_t>{0, 65, 66, 0, 66, 1}));

    const NMeshData tube = BuildTube(0.5f);
    for (uint32_t i = 0; i < tube.mVertexCount; ++i)
    {
        const Vec3 p = PositionOf(tube, i);
        // Vertices alternate between the ends: even ones at z = 1 with the radius passed in, odd
        // ones at z = -1 with radius 1.
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), i % 2 == 0 ? 0.5f : 1.0f, 1e-6f) << i;
        EXPECT_FLOAT_EQ(p.z, i % 2 == 0 ? 1.0f : -1.0f);
        EXPECT_EQ(tube.mNormals[3 * i + 2], 0.0f) << "normals are horizontal";
    }
    EXPECT_EQ(Indices(tube, 0, 6), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));

    const NMeshData quad = BuildQuad();
    EXPECT_EQ(PositionOf(quad, 1), Vec3(1.0f, -1.0f, 0.0f));
    EXPECT_EQ(TexCoordOf(quad, 2), Vec2(0.0f, 1.0f));
    EXPECT_EQ(quad.mIndices, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));

    const NMeshData triangle = BuildFullScreenTriangle();
    EXPECT_EQ(PositionOf(triangle, 0), Vec3(-1.0f, 1.0f, 0.0f));
    EXPECT_EQ(TexCoordOf(triangle, 0), Vec2(0.0f, 1.0f)) << "the top-left corner samples (0, 1)";
    EXPECT_EQ(triangle.mIndices, (std::vector<uint16_t>{0, 2, 1}));
}

TEST(TangentFrames, FollowTheTextureDirectionsAndNeverGoNonFinite)
{
    // A quad in z = 0 with u along +x and v along +y, normals not unit length.
    Vec3 positions[5] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {9, 9, 9}};
    Vec2 texCoords[5] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 0}};
    Vec3 normals[5] = {{0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 2}, {0, 0, 5}};
    Vec3 tangents[5];
    Vec3 binormals[5];
    // A marker value. No index names vertex 4, so any write to it would show.
    tangents[4] = Vec3(7, 7, 7);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    ComputeTangentFrames(binormals, tangents, normals, texCoords, 5, 6, indices, positions);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(tangents[i].x, 1.0f, 1e-6f) << i;
        EXPECT_NEAR(binormals[i].y, 1.0f, 1e-6f) << i;
        // The normals went in with length 2 and come back with length 1: the function normalises
        // the caller's array in place.
        EXPECT_NEAR(normals[i].z, 1.0f, 1e-6f) << i;
    }
    // A vertex no triangle uses keeps what it had.
    EXPECT_EQ(tangents[4], Vec3(7, 7, 7));
    EXPECT_EQ(normals[4], Vec3(0, 0, 5));

    // All texture coordinates equal, a zero normal, a collapsed triangle.
    Vec2 flat[5] = {};
    Vec3 zero[5] = {};
    Vec3 collapsed[5] = {};
    // Every divisor and length is zero here. The tangents and binormals still hold the unit
    // vectors of the first call, so reading zero afterwards shows that they were written anew and
    // not just left alone.
    ComputeTangentFrames(binormals, tangents, zero, flat, 5, 6, indices, collapsed);
    for (int i = 0; i < 4; ++i)
    {
        for (const Vec3& v : {tangents[i], binormals[i], zero[i]})
        {
            EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i;
            EXPECT_EQ(v, Vec3()) << i;
        }
    }
}

using ProceduralMeshBuffers = RendererFixture;

TEST_F(ProceduralMeshBuffers, EachBuilderGivesTheMeshStaticStreamsAndIndices)
{
    NMesh mesh;
    CreateIcosphereMesh(mesh);
    ASSERT_NE(mesh.mVertexBuffer, nullptr);
    EXPECT_EQ(mesh.mVertexBuffer->mStreamCount, 4u);
    EXPECT_EQ(mesh.mVertexBuffer->mVertexCount, 1560u);
    const uint32_t usages[4] = {kVertexUsagePosition, kVertexUsageNormal, kVertexUsageTangent, kVertexUsageTexCoord0};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(mesh.mVertexBuffer->mUsages[i], usages[i]);
    // The slot after the last stream is marked as unused.
    EXPECT_EQ(mesh.mVertexBuffer->mUsages[4], kVertexUsageNone);
    EXPECT_FALSE(mesh.mVertexBuffer->mDynamic);
    EXPECT_EQ(mesh.mIndexBuffer->mIndexCount, 7260u);
    EXPECT_EQ(mesh.mPrimitiveType, kPrimitiveTriangleList);
    // The positions went to the device as they were built.
    const NMeshData ico = BuildIcosphere();
    // The backend keeps uploaded bytes under the buffer's device name. Stream 0 holds the
    // positions, 4 bytes to a float.
    const std::vector<uint8_t>& stream = mBackend.mBufferBytes[mesh.mVertexBuffer->mStreams[0]->mName];
    ASSERT_EQ(stream.size(), ico.mPositions.size() * 4);
    // An exact byte comparison works because two builds give identical floats.
    EXPECT_EQ(memcmp(stream.data(), ico.mPositions.data(), stream.size()), 0);
    // Sets the buffer pointer back to null, and the same mesh can then take the tube.
    mRenderer->ReleaseMeshBuffers(mesh);
    EXPECT_EQ(mesh.mVertexBuffer, nullptr);

    CreateTubeMesh(mesh, 0.0f);
    // The tube has no tangents, so it has three streams, and the texture coordinates move up to
    // slot 2.
    EXPECT_EQ(mesh.mVertexBuffer->mStreamCount, 3u);
    EXPECT_EQ(mesh.mVertexBuffer->mUsages[2], kVertexUsageTexCoord0);
    mRenderer->ReleaseMeshBuffers(mesh);
    EXPECT_EQ(GetGLResourceList().GetCount(), 0u);
}
} // namespace
