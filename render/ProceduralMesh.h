#pragma once
// Generated geometry: an icosahedron sphere, a latitude-longitude sphere, an
// open tube, a quad and a full-screen triangle. Each Create function builds
// the geometry and gives the mesh new static vertex and index buffers (the
// mesh's own are not released first: callers that rebuild release them);
// each Build function returns the same geometry in memory. Streams are
// 32-bit floats, indices 16-bit, all meshes indexed triangle lists.

#include <cstdint>
#include <vector>

class NMesh;

struct NMeshData
{
    uint32_t mVertexCount = 0;
    std::vector<float> mPositions; // 3 per vertex
    std::vector<float> mNormals;   // 3 per vertex, when the mesh has them
    std::vector<float> mTangents;  // 3 per vertex, when the mesh has them
    std::vector<float> mTexCoords; // 2 per vertex
    std::vector<uint16_t> mIndices;
};

// The points before row r of a triangular grid whose first row has 12.
uint32_t TriangleRowOffset(uint32_t r);

// Unit sphere: 20 faces of 78 vertices (1560), 7260 indices.
NMeshData BuildIcosphere();
// Sphere of radius, 33 rings of 65 vertices (2145), 12288 indices.
NMeshData BuildUVSphere(float radius);
// Open tube from z = 1 (radius 1 - taper) to z = -1 (radius 1): 66 vertices, 192 indices.
NMeshData BuildTube(float taper);
// 2 x 2 square in the plane z = 0.
NMeshData BuildQuad();
// One triangle over clip space; texture coordinates (0, 0) bottom-left to (1, 1) top-right on screen.
NMeshData BuildFullScreenTriangle();
// The same triangle for targets that hold their top row first and pixel
// centres on integer coordinates: texture coordinates from (du, dv) at the
// top-left to (du + 1, dv + 1) at the bottom-right, du and dv half a texel of
// a width x height target (0 for a size of 0), so that texel centres meet
// pixel centres.
NMeshData BuildTopDownScreenTriangle(int32_t width, int32_t height);

void CreateIcosphereMesh(NMesh& mesh);
void CreateUVSphereMesh(NMesh& mesh, float radius);
void CreateTubeMesh(NMesh& mesh, float taper);
void CreateQuadMesh(NMesh& mesh);
// The device's own triangle (see NRenderBackend::UsesDirect3DConventions) for a
// target of width x height.
void CreateFullScreenTriangle(NMesh& mesh, int32_t width = 0, int32_t height = 0);
