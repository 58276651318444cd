/*
 * Computes vertex and index arrays in memory and turns them into renderer buffers. Each Create
 * function passes the result of a Build function to Upload, which describes the arrays as separate
 * streams and gives the mesh its new buffers. The two spheres go through AddTangents once their
 * indices are complete, because tangents come from the triangles; the other shapes carry none. The
 * streams point straight into the NMeshData, so it has to live until the buffers are made.
 */
#include "render/ProceduralMesh.h"

#include "core/NMatrix.h"
#include "core/NVector.h"
#include "render/NRenderable.h"
#include "render/NRenderBackend.h"
#include "render/NRenderer.h"
#include "render/NVertexBuffer.h"
#include "render/TangentFrames.h"

#include <cmath>

namespace
{
constexpr float kPi = 3.14159274f;
constexpr float kTwoPi = 6.28318548f;
constexpr float kInvSqrt5 = 0.4472136f;
constexpr float kTwoInvSqrt5 = 0.8944272f;
constexpr uint32_t kIcoRows = 12;          // points along a face's first row
constexpr uint32_t kIcoFaceVertices = 78;  // 12 + 11 + ... + 1

Vec3 Normalized(const Vec3& v)
{
    Vec3 out;
    Vec3Normalize(v, out);
    return out;
}

void PutVec3(std::vector<float>& out, const Vec3& v)
{
    out.push_back(v.x);
    out.push_back(v.y);
    out.push_back(v.z);
}

void PutVec2(std::vector<float>& out, float u, float v)
{
    out.push_back(u);
    out.push_back(v);
}

// Normals normalised in place and tangents from the first triangle of each vertex.
void AddTangents(NMeshData& data)
{
    const uint32_t n = data.mVertexCount;
    std::vector<Vec3> positions(n);
    std::vector<Vec3> normals(n);
    std::vector<Vec2> texCoords(n);
    std::vector<Vec3> tangents(n);
    // ComputeTangentFrames fills these too, but NMeshData has no place for them and they are
    // dropped.
    std::vector<Vec3> binormals(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        positions[i] = Vec3(data.mPositions[3 * i], data.mPositions[3 * i + 1], data.mPositions[3 * i + 2]);
        normals[i] = Vec3(data.mNormals[3 * i], data.mNormals[3 * i + 1], data.mNormals[3 * i + 2]);
        texCoords[i] = Vec2(data.mTexCoords[2 * i], data.mTexCoords[2 * i + 1]);
    }
    ComputeTangentFrames(binormals.data(), tangents.data(), normals.data(), texCoords.data(), n,
                         static_cast<uint32_t>(data.mIndices.size()), data.mIndices.data(), positions.data());
    // PutVec3 appends, so the old normals must go first or the new ones would land behind them.
    data.mNormals.clear();
    data.mTangents.clear();
    for (uint32_t i = 0; i < n; ++i)
    {
        PutVec3(data.mNormals, normals[i]);
        PutVec3(data.mTangents, tangents[i]);
    }
}

// The element borrows the vector's storage: the vector must not grow or die before the buffer is
// made.
NVertexElement Stream(const std::vector<float>& values, uint32_t components, uint32_t usage)
{
    NVertexElement element;
    element.mData = values.data();
    element.mComponentSize = 4;
    element.mComponentCount = components;
    element.mUsage = usage;
    return element;
}

// The streams the data has, in the order position, normal, tangent, texture coordinate.
void CollectStreams(const NMeshData& data, NArray<NVertexElement>& out)
{
    out.Add(Stream(data.mPositions, 3, kVertexUsagePosition));
    // Empty arrays get no stream: the quad ends up with two streams, the tube with three and the
    // spheres with four.
    if (!data.mNormals.empty())
        out.Add(Stream(data.mNormals, 3, kVertexUsageNormal));
    if (!data.mTangents.empty())
        out.Add(Stream(data.mTangents, 3, kVertexUsageTangent));
    out.Add(Stream(data.mTexCoords, 2, kVertexUsageTexCoord0));
}

void Upload(NMesh& mesh, const NMeshData& data, bool fromDesc)
{
    NRenderer* renderer = NRenderer::GetInstance();
    NArray<NVertexElement> elements;
    CollectStreams(data, elements);
    auto* vertices = new NVertexBuffer();
    // Both calls receive the same elements and vertex count; the flag only picks the renderer
    // entry point, and the tube and the full-screen triangles use the first.
    if (fromDesc)
        renderer->CreateVertexBufferFromDesc(*vertices, elements, data.mVertexCount);
    else
        renderer->CreateVertexBuffer(*vertices, elements.GetItems(), elements.GetCount(), data.mVertexCount);
    auto* indices = new NIndexBuffer();
    renderer->CreateIndexBuffer(static_cast<uint32_t>(data.mIndices.size()), *indices, data.mIndices.data());
    mesh.mVertexBuffer = vertices;
    mesh.mIndexBuffer = indices;
}
} // namespace

// Row i holds 12 - i points, so r = 3 gives 12 + 11 + 10 = 33, and r = 12 gives the whole face,
// 78.
uint32_t TriangleRowOffset(uint32_t r)
{
    uint32_t offset = 0;
    for (uint32_t i = 0; i < r; ++i)
        offset += kIcoRows - i;
    return offset;
}

// Every face gets its own 78 vertices, even along shared edges, so the two sides of the texture
// seam can carry different u values. A face has 66 + 55 = 121 triangles, which over 20 faces makes
// the 7260 indices.
NMeshData BuildIcosphere()
{
    // The net that unfolds the icosahedron into a strip: 5 north poles, 5
    // south poles, the upper and the lower ring (each with its seam copy).
    static constexpr float kNetU[22] = {0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.0f,
                                        0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 0.1f, 0.3f, 0.5f, 0.7f, 0.9f, 1.1f};
    const float* netU = kNetU;
    Vec3 net[22];
    for (int i = 0; i < 5; ++i)
    {
        net[i] = Vec3(0.0f, 0.0f, 1.0f);
        net[5 + i] = Vec3(0.0f, 0.0f, -1.0f);
    }
    const Vec3 upperFirst(kTwoInvSqrt5, 0.0f, kInvSqrt5);
    // 0.62831855 is 36 degrees, half the 72-degree step between ring points, so the lower ring
    // sits between the upper ring's points before z is mirrored.
    Vec3 lowerFirst = NMatrix::RotationZ(0.62831855f).TransformPoint(upperFirst);
    lowerFirst.z = -lowerFirst.z;
    // k = 5 is a full turn: points 15 and 21 coincide with 10 and 16 but have a u one higher,
    // which closes the strip at its far end.
    for (int k = 0; k < 6; ++k)
    {
        const NMatrix rotation = NMatrix::RotationZ(static_cast<float>(k) * 1.2566371f);
        net[10 + k] = rotation.TransformPoint(upperFirst);
        net[16 + k] = rotation.TransformPoint(lowerFirst);
    }
    for (Vec3& point : net)
        point = Normalized(point);

    // Faces 0 to 4 meet at the north pole, 5 to 9 at the south pole, and 10 to 19 form the band
    // between. A polar face must list its pole first, because the u selection below relies on
    // that.
    static constexpr uint8_t kFaces[20][3] = {
        {0, 10, 11},  {1, 11, 12},  {2, 12, 13},  {3, 13, 14},  {4, 14, 15},  {5, 17, 16},  {6, 18, 17},
        {7, 19, 18},  {8, 20, 19},  {9, 21, 20},  {10, 16, 11}, {11, 16, 17}, {11, 17, 12}, {12, 17, 18},
        {12, 18, 13}, {13, 18, 19}, {13, 19, 14}, {14, 19, 20}, {14, 20, 15}, {15, 20, 21}};

    NMeshData data;
    data.mVertexCount = 20 * kIcoFaceVertices;
    for (uint32_t f = 0; f < 20; ++f)
    {
        const Vec3& a = net[kFaces[f][0]];
        const Vec3& b = net[kFaces[f][1]];
        const Vec3& c = net[kFaces[f][2]];
        const bool polar = f < 10;
        // These faces touch the strip's low or high end, where the computed u can jump between 0
        // and 1.
        const bool wrapLow = f == 0 || f == 5 || f == 10 || f == 11;
        const bool wrapHigh = f == 4 || f == 9 || f == 18 || f == 19;
        for (uint32_t r = 0; r < kIcoRows; ++r)
        {
            for (uint32_t col = 0; col + r < kIcoRows; ++col)
            {
                // r = 0, col = 0 is corner a, r = 11 is b and col = 11 is c. Points between them
                // lie on the flat face until normalising pushes them out to the sphere, where the
                // position is also the normal.
                const Vec3 p = Normalized(a + (b - a) * (static_cast<float>(r) / 11.0f) +
                                          (c - a) * (static_cast<float>(col) / 11.0f));
                PutVec3(data.mPositions, p);
                PutVec3(data.mNormals, p);
                // v is 0 at the north pole (z = 1), 0.5 at the equator and 1 at the south pole.
                const float v = 1.0f - (std::asin(p.z) / kPi + 0.5f);
                // A pole has no longitude of its own, so each polar face takes the middle of its
                // ring corners: face 0 uses 0.1, between 0.0 and 0.2.
                float u;
                // The edges of a polar face are meridians: they keep the net's u.
                if (polar && r == 0 && col == 0)
                    u = netU[kFaces[f][0]];
                else if (polar && col == 0)
                    u = netU[kFaces[f][1]];
                else if (polar && r == 0)
                    u = netU[kFaces[f][2]];
                else
                    u = std::atan2(-p.y, -p.x) / kTwoPi + 0.5f;
                // Keeps u continuous across the face: 0.99 on a low face becomes -0.01, and 0.1 on
                // a high face becomes 1.1. Without this, a triangle at the seam would squeeze
                // nearly the whole texture into its width.
                if (wrapLow && u > 0.5f)
                    u -= 1.0f;
                if (wrapHigh && u < 0.5f)
                    u += 1.0f;
                PutVec2(data.mTexCoords, u, v);
            }
        }
        const uint32_t base = kIcoFaceVertices * f;
        // The largest index is 1559, well within 16 bits.
        auto vertex = [base](uint32_t r, uint32_t col) {
            return static_cast<uint16_t>(base + TriangleRowOffset(r) + col);
        };
        for (uint32_t r = 0; r < kIcoRows; ++r)
        {
            for (uint32_t col = 0; col + r < kIcoRows; ++col)
            {
                // The triangle towards the next row exists for every point off the face's far edge
                // (r + col = 11).
                if (r + col < kIcoRows - 1)
                {
                    data.mIndices.push_back(vertex(r, col));
                    data.mIndices.push_back(vertex(r + 1, col));
                    data.mIndices.push_back(vertex(r, col + 1));
                }
                // The opposite triangle fills the gap between neighbours and needs a point behind
                // it in both directions. It keeps the winding of the first one.
                if (r > 0 && col > 0)
                {
                    data.mIndices.push_back(vertex(r, col));
                    data.mIndices.push_back(vertex(r - 1, col));
                    data.mIndices.push_back(vertex(r, col - 1));
                }
            }
        }
    }
    AddTangents(data);
    return data;
}

// Column 64 repeats the positions of column 0 with u = 1 instead of 0, and each pole is a full
// ring of 65 vertices, so u can run from 0 to 1 on every ring.
NMeshData BuildUVSphere(float radius)
{
    NMeshData data;
    data.mVertexCount = 33 * 65;
    for (uint32_t i = 0; i <= 32; ++i)
    {
        // 0.03125 is 1/32: i = 0 is the north pole, 16 the equator and 32 the south pole.
        const float phi = static_cast<float>(i) * 0.03125f * kPi;
        for (uint32_t j = 0; j <= 64; ++j)
        {
            const float theta = static_cast<float>(j) / 64.0f * kTwoPi;
            const Vec3 normal(std::sin(phi) * std::cos(theta), std::sin(phi) * std::sin(theta), std::cos(phi));
            PutVec3(data.mPositions, normal * radius);
            PutVec3(data.mNormals, normal);
            PutVec2(data.mTexCoords, static_cast<float>(j) / 64.0f, static_cast<float>(i) * 0.03125f);
        }
    }
    for (uint32_t i = 0; i < 32; ++i)
    {
        for (uint32_t j = 0; j < 64; ++j)
        {
            const auto a = static_cast<uint16_t>(65 * i + j);
            const auto b = static_cast<uint16_t>(a + 65);
            // Two triangles for each grid cell: a = 0, b = 65 gives 0, 65, 66 and 0, 66, 1. In the
            // first and last rows one of the two shrinks to nothing at the pole.
            for (uint16_t index : {a, b, static_cast<uint16_t>(b + 1), a, static_cast<uint16_t>(b + 1),
                                   static_cast<uint16_t>(a + 1)})
                data.mIndices.push_back(index);
        }
    }
    AddTangents(data);
    return data;
}

// Vertex 2k lies on the top rim and 2k + 1 below it on the bottom rim; column 32 repeats column 0
// with u = 1. A taper of 0 gives a cylinder, 1 closes the top to a point.
NMeshData BuildTube(float taper)
{
    NMeshData data;
    data.mVertexCount = 66;
    const float topRadius = 1.0f - taper;
    for (uint32_t k = 0; k <= 32; ++k)
    {
        const float along = static_cast<float>(k) * 0.03125f;
        const float theta = along * kTwoPi;
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        PutVec3(data.mPositions, Vec3(topRadius * c, topRadius * s, 1.0f));
        PutVec3(data.mNormals, Vec3(c, s, 0.0f));
        PutVec2(data.mTexCoords, along, 0.0f);
        PutVec3(data.mPositions, Vec3(c, s, -1.0f));
        PutVec3(data.mNormals, Vec3(c, s, 0.0f));
        PutVec2(data.mTexCoords, along, 1.0f);
    }
    for (uint16_t k = 0; k < 32; ++k)
    {
        const auto c = static_cast<uint16_t>(2 * k);
        // k = 0 gives 0, 1, 2 and 2, 1, 3; k = 31 ends at vertex 65, the last one.
        for (int offset : {0, 1, 2, 2, 1, 3})
            data.mIndices.push_back(static_cast<uint16_t>(c + offset));
    }
    return data;
}

NMeshData BuildQuad()
{
    NMeshData data;
    data.mVertexCount = 4;
    // Vertex 2i + j: position (1 - 2i, 1 - 2j, 0), texture coordinate (j, i).
    for (int i = 0; i < 2; ++i)
    {
        for (int j = 0; j < 2; ++j)
        {
            PutVec3(data.mPositions, Vec3(static_cast<float>(1 - 2 * i), static_cast<float>(1 - 2 * j), 0.0f));
            PutVec2(data.mTexCoords, static_cast<float>(j), static_cast<float>(i));
        }
    }
    // The triangles share the diagonal between vertices 1 and 2.
    data.mIndices = {0, 2, 1, 1, 2, 3};
    return data;
}

NMeshData BuildFullScreenTriangle()
{
    NMeshData data;
    data.mVertexCount = 3;
    // The long edge from (3, 1) to (-1, -3) passes exactly through (1, -1), so the triangle just
    // covers the clip square. The texture coordinates overshoot in step and reach (1, 0) at that
    // corner.
    data.mPositions = {-1.0f, 1.0f, 0.0f, 3.0f, 1.0f, 0.0f, -1.0f, -3.0f, 0.0f};
    data.mTexCoords = {0.0f, 1.0f, 2.0f, 1.0f, 0.0f, -1.0f};
    data.mIndices = {0, 2, 1};
    return data;
}

NMeshData BuildTopDownScreenTriangle(int32_t width, int32_t height)
{
    // A target 4 wide gives du = 0.125, the centre of its first texel. The test also avoids
    // dividing by zero.
    const float du = width > 0 ? 1.0f / (2.0f * float(width)) : 0.0f;
    const float dv = height > 0 ? 1.0f / (2.0f * float(height)) : 0.0f;
    NMeshData data;
    data.mVertexCount = 3;
    data.mPositions = {-1.0f, 1.0f, 0.0f, 3.0f, 1.0f, 0.0f, -1.0f, -3.0f, 0.0f};
    data.mTexCoords = {du, dv, du + 2.0f, dv, du, dv + 2.0f};
    data.mIndices = {0, 2, 1};
    return data;
}

void CreateIcosphereMesh(NMesh& mesh)
{
    Upload(mesh, BuildIcosphere(), false);
}

void CreateUVSphereMesh(NMesh& mesh, float radius)
{
    Upload(mesh, BuildUVSphere(radius), false);
}

void CreateTubeMesh(NMesh& mesh, float taper)
{
    Upload(mesh, BuildTube(taper), true);
}

void CreateQuadMesh(NMesh& mesh)
{
    Upload(mesh, BuildQuad(), false);
}

void CreateFullScreenTriangle(NMesh& mesh, int32_t width, int32_t height)
{
    const NRenderBackend* backend = NRenderer::GetInstance()->GetBackend();
    // Without a backend the bottom-up triangle is used, and width and height have no effect on it.
    const bool topDown = backend && backend->UsesDirect3DConventions();
    Upload(mesh, topDown ? BuildTopDownScreenTriangle(width, height) : BuildFullScreenTriangle(), true);
}
