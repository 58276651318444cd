/*
 * Keeps one mesh per shape in gShapes and lends its buffer pointers to other meshes; a slot fills
 * on first use and empties itself when its mesh is deleted, so a later call builds the shape
 * again.
 */
#include "game/SharedMeshBuffers.h"

#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "render/ProceduralMesh.h"

namespace
{
NMesh* gShapes[2] = {};

// The renderer owns it; deleting it tells the shape to be built anew.
class SharedShapeMesh : public NMesh
{
public:
    explicit SharedShapeMesh(NMesh*& slot) : mSlot(slot) { mSlot = this; }
    ~SharedShapeMesh() override { mSlot = nullptr; }

private:
    // A reference to the gShapes entry itself, so the destructor can clear it.
    NMesh*& mSlot;
};
} // namespace

void UseSharedBuffers(NMesh& mesh, SharedShape shape)
{
    NMesh*& shared = gShapes[static_cast<int>(shape)];
    if (shared == nullptr)
    {
        auto* made = new SharedShapeMesh(shared);
        if (shape == SharedShape::kIcosphere)
            CreateIcosphereMesh(*made);
        else
            CreateQuadMesh(*made);
        NRenderer::GetInstance()->AddOwnedMesh(made);
    }
    mesh.mVertexBuffer = shared->mVertexBuffer;
    mesh.mIndexBuffer = shared->mIndexBuffer;
}

void ForgetSharedBuffers(NMesh& mesh)
{
    mesh.mVertexBuffer = nullptr;
    mesh.mIndexBuffer = nullptr;
}
