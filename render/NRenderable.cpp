/*
 * Draws meshes from their vertex and index buffers and counts the instances that share each mesh.
 * The renderer skips a mesh whose HasDrawing is false, binds program and parameters for the others
 * and then calls Draw on the mesh, also when the renderable is an instance. Copies and instances
 * share buffers by plain pointer, so the owner of the buffers decides when they go.
 */
#include "render/NRenderable.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "render/NRenderBackend.h"
#include "render/NRenderer.h"
#include "render/NVertexBuffer.h"

#include <utility>

void NRenderableInterface::Draw(NRenderer&, NRenderableInst*)
{
}

NAssetCreator* NRenderableInterface::CreateCopy() const
{
    auto* copy = new NRenderableInterface();
    copy->SetVisible(IsVisible());
    copy->mMaterial = mMaterial;
    return copy;
}

void NMesh::Draw(NRenderer& renderer, NRenderableInst*)
{
    if (!mVertexBuffer)
        return;
    renderer.ApplyTechniquePass(*mVertexBuffer);
    renderer.SetIndexBuffer(mIndexBuffer);
    NRenderBackend* backend = renderer.GetBackend();
    // A mesh without indices of its own draws nothing: the indices still
    // bound belong to another mesh.
    const bool ownIndices = mIndexBuffer && mIndexBuffer->mIndexCount > 0;
    // Read after SetIndexBuffer, so that the renderer's count is the one for this mesh's buffer.
    const uint32_t count = ownIndices ? renderer.GetIndexCount() : 0;
    switch (mPrimitiveType)
    {
    case kPrimitiveTriangleList:
    case kPrimitiveLineList:
        if (count > 0 && backend)
            backend->DrawIndexed(mPrimitiveType == kPrimitiveLineList, count);
        break;
    case kPrimitivePointList:
        if (backend)
            backend->DrawPoints(renderer.GetVertexCount());
        break;
    default:
        if (NCoreApp::ShouldLog())
            NLog::GetInstance()->Write("Dev Error: Unknown render primitive type.");
        break;
    }
}

// Has to agree with the early outs of Draw: indices are needed for triangles and lines, while
// points need just the vertex buffer.
bool NMesh::HasDrawing() const
{
    if (!mVertexBuffer)
        return false;
    return mPrimitiveType == kPrimitivePointList || (mIndexBuffer && mIndexBuffer->mIndexCount > 0);
}

// Both meshes point at the same buffers afterwards, so only one of them may release them. Material
// and visible flag are not carried over.
NAssetCreator* NMesh::CreateCopy() const
{
    auto* copy = new NMesh();
    copy->mVertexBuffer = mVertexBuffer;
    copy->mIndexBuffer = mIndexBuffer;
    copy->mPrimitiveType = mPrimitiveType;
    return copy;
}

void NMesh::CreateBuffers(std::span<const float> positions, std::span<const float> texCoords,
                          std::span<const uint16_t> indices)
{
    const NVertexElement elements[] = {
        {positions.data(), sizeof(float), 3, kVertexUsagePosition, 0},
        {texCoords.data(), sizeof(float), 2, kVertexUsageTexCoord0, 0},
    };
    NRenderer* renderer = NRenderer::GetInstance();
    mVertexBuffer = new NVertexBuffer();
    // Three floats make a vertex: 9 position floats give 3 vertices, for which texCoords must hold
    // 6 floats. The buffer pointers are simply overwritten, so earlier buffers have to be released
    // before.
    renderer->CreateVertexBuffer(*mVertexBuffer, elements, 2, uint32_t(positions.size() / 3));
    mIndexBuffer = new NIndexBuffer();
    renderer->CreateIndexBuffer(uint32_t(indices.size()), *mIndexBuffer, indices.data());
}

void NMesh::ReleaseDeviceResources()
{
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ReleaseMeshBuffers(*this);
}

NRenderableInst::NRenderableInst(NMesh* source)
{
    SetSource(source);
}

NRenderableInst::~NRenderableInst()
{
    SetSource(nullptr);
}

// The new mesh gains its instance before the old one loses its own, and mSource is already
// switched when OnLastInstance runs. OnFirstInstance is called while the count is still 0. Setting
// the same mesh again returns early, so a count of 1 does not drop to 0 and back.
void NRenderableInst::SetSource(NMesh* source)
{
    if (source == mSource)
        return;
    if (source)
    {
        if (source->mInstanceCount == 0)
            source->OnFirstInstance();
        ++source->mInstanceCount;
    }
    NMesh* old = std::exchange(mSource, source);
    if (old && old->mInstanceCount > 0 && --old->mInstanceCount == 0)
        old->OnLastInstance();
}

NMaterialInterface* NRenderableInst::GetMaterial() const
{
    if (mMaterial)
        return mMaterial;
    return mSource ? mSource->GetMaterial() : nullptr;
}

NAssetCreator* NRenderableInst::CreateCopy() const
{
    return new NRenderableInst(mSource);
}
