/*
 * Builds quad batches in shared memory and sends the finished part to the device. After
 * CreateQuadBatch has given the mesh its buffers, a caller maps the batch, writes quads through
 * the returned pointers, unmaps with the number of vertices written, and draws that same number.
 * Mapping touches no device buffer; the copying happens in UnmapQuadBatch, which asks the renderer
 * what the current pass reads, so the technique pass must be chosen by then. One staging area
 * serves all batches, so mapping a second batch before unmapping the first would mix their data.
 */
#include "render/NQuadBatch.h"

#include "render/NRenderBackend.h"
#include "render/NRenderable.h"
#include "render/NRenderer.h"
#include "render/NVertexBuffer.h"

#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The order is position, texture coordinates 0 and 1, colour. The element table in CreateQuadBatch
// and the arrays in UnmapQuadBatch must all keep it.
constexpr uint32_t kStreamCount = 4;

// The streams of the batch being filled, as large as the largest batch
// opened; they grow only then.
struct NQuadBatchStaging
{
    std::vector<float> mPositions;
    std::vector<float> mTexCoords0;
    std::vector<float> mTexCoords1;
    std::vector<uint8_t> mColors;
};

NQuadBatchStaging& Staging()
{
    static NQuadBatchStaging staging;
    return staging;
}

// Never shrinks. Growing may move the memory, so pointers from an earlier MapQuadBatch must not be
// used after a later one.
template <class T>
T* Room(std::vector<T>& values, size_t count)
{
    if (values.size() < count)
        values.resize(count);
    return values.data();
}
} // namespace

void NQuadBatchStreams::WriteQuad(uint32_t q, float x0, float y0, float x1, float y1, const float uv0[4],
                                  const float uv1[4], uint32_t topColor, uint32_t bottomColor)
{
    const float xs[4] = {x0, x1, x0, x1};
    const float ys[4] = {y0, y0, y1, y1};
    for (uint32_t corner = 0; corner < 4; ++corner)
    {
        // Bit 0 of the corner selects right and bit 1 bottom. For quad 3, corner 2 is vertex 14,
        // bottom-left, with its position at floats 42 to 44. Nothing checks q, so it must be below
        // the batch's quad count.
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
        // Shifting takes the lowest byte first whatever the machine's byte order: 0xFF204080 is
        // stored as 80, 40, 20, FF.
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
        // Indices are 16 bits wide, so a batch may hold at most 16384 quads; the last vertex is
        // then 65535.
        const uint16_t first = static_cast<uint16_t>(q * 4);
        uint16_t* six = &indices[size_t(q) * 6];
        // The two triangles share the top-right to bottom-left diagonal and wind the same way, so
        // culling treats them alike. Quad 2 gives 8, 10, 9, 9, 10, 11.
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
    // Cleared first, so a failed call leaves null pointers rather than those of an earlier batch.
    out = NQuadBatchStreams();
    const NVertexBuffer* buffer = mesh.mVertexBuffer;
    if (!renderer.GetBackend() || !buffer || buffer->mStreamCount < kStreamCount)
        return false;
    for (uint32_t i = 0; i < kStreamCount; ++i)
    {
        if (!buffer->mStreams[i])
            return false;
    }
    // The number of quads is not known yet, so there is room for the whole vertex buffer.
    const size_t vertices = buffer->mVertexCount;
    NQuadBatchStaging& staging = Staging();
    out.mPositions = Room(staging.mPositions, vertices * 3);
    out.mTexCoords0 = Room(staging.mTexCoords0, vertices * 2);
    out.mTexCoords1 = Room(staging.mTexCoords1, vertices * 2);
    out.mColors = Room(staging.mColors, vertices * 4);
    return true;
}

bool UnmapQuadBatch(NRenderer& renderer, NMesh& mesh, uint32_t vertexCount)
{
    NRenderBackend* backend = renderer.GetBackend();
    const NVertexBuffer* buffer = mesh.mVertexBuffer;
    if (!backend || !buffer || vertexCount > buffer->mVertexCount)
        return false;
    // An empty batch counts as success and leaves the device buffers alone.
    if (vertexCount == 0)
        return true;
    const NQuadBatchStaging& staging = Staging();
    const void* written[kStreamCount] = {staging.mPositions.data(), staging.mTexCoords0.data(),
                                         staging.mTexCoords1.data(), staging.mColors.data()};
    const size_t held[kStreamCount] = {staging.mPositions.size() * sizeof(float),
                                       staging.mTexCoords0.size() * sizeof(float),
                                       staging.mTexCoords1.size() * sizeof(float), staging.mColors.size()};
    bool complete = true;
    for (uint32_t i = 0; i < kStreamCount; ++i)
    {
        // A stream the pass does not read keeps its old contents, so the batch must be drawn with
        // the pass that was current here.
        if (!renderer.CurrentPassReads(buffer->mUsages[i]))
            continue;
        // For 10 quads, 40 vertices, this is 480 bytes of positions and 160 of colours.
        const size_t bytes = size_t(vertexCount) * buffer->mComponentSizes[i] * buffer->mComponentCounts[i];
        // The size check keeps memcpy from reading past the staging memory; a stream that fails it
        // is treated like one that could not be mapped.
        void* mapped = bytes <= held[i] ? backend->MapBufferForWrite(buffer->mStreams[i], bytes) : nullptr;
        if (!mapped)
        {
            // The remaining streams are still written, but the result tells the caller not to
            // draw.
            complete = false;
            continue;
        }
        memcpy(mapped, written[i], bytes);
        backend->UnmapBuffer(buffer->mStreams[i], bytes);
    }
    return complete;
}

void DrawQuadBatch(NRenderer& renderer, NMesh& mesh, uint32_t vertexCount)
{
    NRenderBackend* backend = renderer.GetBackend();
    if (vertexCount == 0 || !backend || !mesh.mVertexBuffer)
        return;
    renderer.ApplyTechniquePass(*mesh.mVertexBuffer);
    renderer.SetIndexBuffer(mesh.mIndexBuffer);
    // Four vertices make six indices, so 40 vertices draw 60. The count must be a multiple of four
    // to end on a whole quad.
    backend->DrawIndexed(false, vertexCount / 2 * 3);
}
