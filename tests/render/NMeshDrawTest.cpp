// Mesh draws on the recording device: each mesh draws with its own indices
// only, and a line list of n indices draws n / 2 lines.

#include "render/NRenderable.h"
#include "render/NVertexBuffer.h"
#include "render/ProceduralMesh.h"
#include "tests/render/RendererFixture.h"

#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;

// Gives each test three meshes and a helper that draws one of them and returns just the draw
// calls. The meshes are members, so their buffers are released in the destructor body, while the
// base fixture and its renderer still exist.
class NMeshDraw : public RendererFixture
{
protected:
    ~NMeshDraw() override
    {
        for (NMesh* mesh : {&mTriangles, &mLines, &mNoIndices})
            mRenderer->ReleaseMeshBuffers(*mesh);
    }

    Calls Draws(NMesh& mesh)
    {
        // Drops what earlier steps recorded; otherwise a previous mesh's draw would be counted as
        // this one's.
        mBackend.Take();
        mesh.Draw(*mRenderer, nullptr);
        return mBackend.Calls("draw ");
    }

    NMesh mTriangles;
    NMesh mLines;
    NMesh mNoIndices;
};

TEST_F(NMeshDraw, AMeshWithoutItsOwnIndicesNeverDrawsWithAnothersAndLinesDrawInPairs)
{
    CreateFullScreenTriangle(mTriangles);
    CreateFullScreenTriangle(mNoIndices);
    // The buffer goes first, while the object pointing to it still exists. The pointer is then
    // cleared, so neither the draw nor the destructor reaches a deleted object.
    mRenderer->ReleaseBuffer(mNoIndices.mIndexBuffer->mBuffer);
    delete mNoIndices.mIndexBuffer;
    mNoIndices.mIndexBuffer = nullptr;
    CreateFullScreenTriangle(mLines);
    mRenderer->ReleaseBuffer(mLines.mIndexBuffer->mBuffer);
    const uint16_t lineIndices[10] = {0, 1, 1, 2, 2, 0, 0, 2, 1, 0};
    mRenderer->CreateIndexBuffer(10, *mLines.mIndexBuffer, lineIndices);
    mLines.mPrimitiveType = kPrimitiveLineList;

    EXPECT_EQ(Draws(mTriangles), Calls{"draw triangles 3"});
    EXPECT_EQ(Draws(mNoIndices), Calls{});
    // 10 indices: 5 lines.
    EXPECT_EQ(Draws(mLines), Calls{"draw lines 10"});
    // Asked again straight after the line draw, when a leftover index binding would show as ten
    // indices.
    EXPECT_EQ(Draws(mNoIndices), Calls{});
    EXPECT_EQ(Draws(mTriangles), Calls{"draw triangles 3"});
}
} // namespace
