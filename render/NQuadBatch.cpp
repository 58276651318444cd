#include "render/NQuadBatch.h"

#include "render/NRenderBackend.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "render/NVertexBuffer.h"

#include <memory>

namespace
{
constexpr uint32_t kStreamCount = 4;
} // namespace

void NQuadBatchStreams::WriteQuad(uint32_t q, float x0, float y0, float x1, float y1, const float uv0[4],
                                  const float uv1[4], uint32_t topColor, uint32_t bottomColor)
{
    const float xs[4] = {x0, x1, x0, x1};
    const float ys[4] = {y0, y0, y1, y1};
    for (uint32_t corner = 0; corner < 4; ++corner)
    {
        const uint32_t v = q * 4 + corner;
        const bool right = (corner & 1) != 0;
        const bool bottom = (corner & 2) != 0;
        mPositions[v * 3] = xs[corner];
        mPositions[v * 3 + 1] = ys[corner];
        mPositions[v * 3 + 2] = 0.0f;
        // uv = left u, top v, right u, bottom v
        mTexCoords0[v * 2] = right ? uv0[2] : uv0[0];
        mTexCoords0[v * 2 + 1] = bottom ? uv0[3] : uv0[1];
        mTexCoords1[v * 2] = right ? uv1[2] : uv1[0];
        mTexCoords1[v * 2 + 1] = bottom ? uv1[3] : uv1[1];
        const uint32_t colour = bottom ? bottomColor : topColor;
        for (uint32_t channel = 0; channel < 4; ++channel)
            mColors[v * 4 + channel] = static_cast<uint8_t>(colour >> (8 * channel));
    }
}

void CreateQuadBatch(NMesh& mesh, uint32_t quadCount, bool dynamic)
{
    if (mesh.mVertexBuffer || mesh.mIndexBuffer)
        return;
    NRenderer* renderer = NRenderer::GetInstance();
    const uint8_t flag = dynamic ? 1 : 0;
    const NVertexElement elements[kStreamCount] = {
        {nullptr, 4, 3, kVertexUsagePosition, flag},
        {nullptr, 4, 2, kVertexUsageTexCoord0, flag},
        {nullptr, 4, 2, kVertexUsageTexCoord0 + 1, flag},
        {nullptr, 1, 4, kVertexUsageColor, flag},
    };
    mesh.mVertexBuffer = new NVertexBuffer();
    renderer->CreateVertexBuffer(*mesh.mVertexBuffer, elements, kStreamCount, quadCount * 4);
    std::unique_ptr<uint16_t[]> indices(new uint16_t[size_t(quadCount) * 6]);
    for (uint32_t q = 0; q < quadCount; ++q)
    {
        const uint16_t first = static_cast<uint16_t>(q * 4);
        uint16_t* six = &indices[size_t(q) * 6];
        six[0] = first;
        six[1] = static_cast<uint16_t>(first + 2);
        six[2] = static_cast<uint16_t>(first + 1);
        six[3] = static_cast<uint16_t>(first + 1);
        six[4] = static_cast<uint16_t>(first + 2);
        six[5] = static_cast<uint16_t>(first + 3);
    }
    mesh.mIndexBuffer = new NIndexBuffer();
    renderer->CreateIndexBuffer(quadCount * 6, *mesh.mIndexBuffer, indices.get());
}

void ReleaseQuadBatch(NMesh& mesh)
{
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->ReleaseMeshBuffers(mesh);
}

bool MapQuadBatch(NRenderer& renderer, NMesh& mesh, NQuadBatchStreams& out)
{
    out = NQuadBatchStreams();
    NRenderBackend* backend = renderer.GetBackend();
    NVertexBuffer* buffer = mesh.mVertexBuffer;
    if (!backend || !buffer || buffer->mStreamCount < kStreamCount)
        return false;
    void* mapped[kStreamCount] = {};
    for (uint32_t i = 0; i < kStreamCount; ++i)
    {
        mapped[i] = buffer->mStreams[i] ? backend->MapBuffer(buffer->mStreams[i], true) : nullptr;
        if (!mapped[i])
        {
            for (uint32_t j = 0; j < i; ++j)
                backend->UnmapBuffer(buffer->mStreams[j], 0);
            return false;
        }
    }
    out.mPositions = static_cast<float*>(mapped[0]);
    out.mTexCoords0 = static_cast<float*>(mapped[1]);
    out.mTexCoords1 = static_cast<float*>(mapped[2]);
    out.mColors = static_cast<uint8_t*>(mapped[3]);
    return true;
}

void UnmapQuadBatch(NRenderer& renderer, NMesh& mesh, uint32_t vertexCount)
{
    NRenderBackend* backend = renderer.GetBackend();
    const NVertexBuffer* buffer = mesh.mVertexBuffer;
    for (uint32_t i = 0; i < kStreamCount && backend && buffer; ++i)
        backend->UnmapBuffer(buffer->mStreams[i],
                             size_t(vertexCount) * buffer->mComponentSizes[i] * buffer->mComponentCounts[i]);
}

void DrawQuadBatch(NRenderer& renderer, NMesh& mesh, uint32_t vertexCount)
{
    NRenderBackend* backend = renderer.GetBackend();
    if (vertexCount == 0 || !backend || !mesh.mVertexBuffer)
        return;
    renderer.ApplyTechniquePass(*mesh.mVertexBuffer);
    renderer.SetIndexBuffer(mesh.mIndexBuffer);
    backend->DrawIndexed(false, vertexCount / 2 * 3);
}
