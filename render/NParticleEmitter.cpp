/*
 * Expands each particle into a quad of four vertices and draws the particles in batches no larger
 * than the buffers. CreateDeviceResources lays down what stays fixed, the corner stream and the
 * indices, while Draw has FillStream rewrite the other streams for each batch. The vertex order in
 * WriteCorners, the corner values and the index pattern must agree, so a change to one needs the
 * others changed too.
 */
#include "render/NParticleEmitter.h"

#include "core/MathUtil.h"
#include "render/NRenderBackend.h"
#include "render/NRenderer.h"
#include "render/NVertexBuffer.h"

#include <algorithm>
#include <vector>

namespace
{
// Streams of the emitter's vertex buffer.
enum Stream : uint32_t
{
    kStreamCentre = 0,
    kStreamNormal = 1,
    kStreamColour = 2,
    kStreamCorner = 3, // fixed
    kStreamOffset = 4,
    kStreamCount = 5,
};

// The streams rewritten by every batch.
constexpr uint32_t kRewritten[] = {kStreamCentre, kStreamNormal, kStreamColour, kStreamOffset};

// The rotated corner offsets of one particle: (-w, h), (w, h), (-w, -h),
// (w, -h) turned counter-clockwise by its angle.
void WriteCorners(const NParticle& particle, Vec2* out)
{
    // The cosine is the sine a quarter turn ahead. At angle 0 (sn 0, cs 1) the first corner is
    // (-w, h); after a quarter turn (sn 1, cs 0) it is (-h, -w).
    const float sn = TableSinFixed(particle.mAngle);
    const float cs = TableSinFixed(particle.mAngle + 1.5707964f);
    const float w = particle.mHalfWidth;
    const float h = particle.mHalfHeight;
    out[0] = Vec2(-w * cs - h * sn, h * cs - w * sn);
    out[1] = Vec2(w * cs - h * sn, h * cs + w * sn);
    out[2] = Vec2(h * sn - w * cs, -w * sn - h * cs);
    out[3] = Vec2(w * cs + h * sn, w * sn - h * cs);
}

// One rewritten stream of a batch: the four vertices of each of count
// particles, from the first slot.
void FillStream(Stream stream, const NParticle* particles, uint32_t count, void* out)
{
    switch (stream)
    {
    case kStreamCentre:
    case kStreamNormal:
    {
        auto* vectors = static_cast<Vec3*>(out);
        for (uint32_t i = 0; i < count; ++i, vectors += 4)
        {
            const Vec3& value = stream == kStreamCentre ? particles[i].mPosition : particles[i].mNormal;
            // All four vertices carry the same centre or normal; only the corner and offset
            // streams tell them apart.
            vectors[0] = vectors[1] = vectors[2] = vectors[3] = value;
        }
        break;
    }
    case kStreamColour:
    {
        auto* colours = static_cast<NColor32*>(out);
        for (uint32_t i = 0; i < count; ++i, colours += 4)
            colours[0] = colours[1] = colours[2] = colours[3] = particles[i].mColor;
        break;
    }
    case kStreamOffset:
    {
        auto* offsets = static_cast<Vec2*>(out);
        for (uint32_t i = 0; i < count; ++i, offsets += 4)
            WriteCorners(particles[i], offsets);
        break;
    }
    // The corner stream is fixed and is not in kRewritten, so Draw does not ask for it.
    default:
        break;
    }
}
} // namespace

float TableSinFixed(float x)
{
    return TableSin(x);
}

NParticleEmitter::NParticleEmitter()
{
    CreateDeviceResources();
}

NParticleEmitter::~NParticleEmitter()
{
    ReleaseDeviceResources();
    // The renderer may already be gone when an emitter is destroyed, hence the null test.
    if (NRenderer* renderer = NRenderer::GetExisting())
        renderer->RemoveDeviceResourceListener(this);
    mParticles.Clear();
}

void NParticleEmitter::CreateDeviceResources()
{
    // The buffer pointers are overwritten below, so an earlier set has to be let go first.
    ReleaseDeviceResources();
    NRenderer* renderer = NRenderer::GetInstance();
    // A capacity of 100 particles gives 400 vertices and 600 indices.
    mVertexCapacity = 4 * mParticleCapacity;
    mIndexCount = 6 * mParticleCapacity;

    std::vector<float> zeros3(size_t(mVertexCapacity) * 3, 0.0f);
    std::vector<NColor32> colours(mVertexCapacity, NColor32(0, 0, 0, 0));
    std::vector<Vec2> corners(mVertexCapacity);
    std::vector<Vec2> offsets(mVertexCapacity);
    std::vector<uint16_t> indices(mIndexCount);
    for (uint32_t slot = 0; slot < mParticleCapacity; ++slot)
    {
        Vec2* corner = &corners[size_t(slot) * 4];
        corner[0] = Vec2(0.0f, 0.0f);
        corner[1] = Vec2(1.0f, 0.0f);
        corner[2] = Vec2(0.0f, 1.0f);
        corner[3] = Vec2(1.0f, 1.0f);
        // Indices are 16 bits, which holds for up to 16384 slots: the last one starts at 65532 and
        // ends at 65535.
        const uint16_t first = static_cast<uint16_t>(slot * 4);
        uint16_t* index = &indices[size_t(slot) * 6];
        // Two triangles share the edge between vertices 1 and 2. Slot 1 starts at vertex 4 and
        // gets 4, 6, 5 and 5, 6, 7.
        index[0] = first;
        index[1] = static_cast<uint16_t>(first + 2);
        index[2] = static_cast<uint16_t>(first + 1);
        index[3] = static_cast<uint16_t>(first + 1);
        index[4] = static_cast<uint16_t>(first + 2);
        index[5] = static_cast<uint16_t>(first + 3);
    }
    const NVertexElement elements[kStreamCount] = {
        {zeros3.data(), 4, 3, kVertexUsagePosition, 0},
        {zeros3.data(), 4, 3, kVertexUsageNormal, 0},
        {colours.data(), 1, 4, kVertexUsageColor, 0},
        {corners.data(), 4, 2, kVertexUsageTexCoord0, 0},
        {offsets.data(), 4, 2, kVertexUsageTexCoord0 + 1, 0},
    };
    mVertexBuffer = new NVertexBuffer();
    renderer->CreateVertexBuffer(*mVertexBuffer, elements, kStreamCount, mVertexCapacity);
    mIndexBuffer = new NIndexBuffer();
    renderer->CreateIndexBuffer(mIndexCount, *mIndexBuffer, indices.data());
    renderer->AddDeviceResourceListener(this);
}

void NParticleEmitter::Draw(NRenderer& renderer, NRenderableInst*)
{
    NRenderBackend* backend = renderer.GetBackend();
    const uint32_t count = mParticles.GetCount();
    // Taken from the vertex buffer as built, so a later change of mParticleCapacity alone cannot
    // make a batch overrun it.
    const uint32_t slots = mVertexCapacity / 4;
    if (!mVertexBuffer || !mIndexBuffer || !backend || count == 0 || slots == 0)
        return;
    NVertexBuffer& buffer = *mVertexBuffer;
    const NParticle* particles = mParticles.GetItems();
    for (uint32_t next = 0; next < count;)
    {
        // With 100 slots, 250 particles are drawn as 100, 100 and 50.
        const uint32_t batch = std::min(count - next, slots);
        // Each stream the pass reads is mapped for the batch's vertices
        // alone, all of which it writes, and reads none: the old contents may
        // go (and the device need not wait for the previous batch's draw).
        for (uint32_t stream : kRewritten)
        {
            if (!renderer.CurrentPassReads(buffer.mUsages[stream]))
                continue;
            NGLBuffer* device = buffer.mStreams[stream];
            // Must equal what FillStream writes: per particle 48 bytes of centres or normals, 16
            // of colours and 32 of offsets.
            const size_t bytes =
                size_t(batch) * 4 * buffer.mComponentSizes[stream] * buffer.mComponentCounts[stream];
            void* mapped = device ? backend->MapBufferForWrite(device, bytes) : nullptr;
            // A stream that cannot be mapped ends the drawing: nothing is left to write into.
            if (!mapped)
                return;
            FillStream(Stream(stream), particles + next, batch, mapped);
            backend->UnmapBuffer(device, bytes);
        }
        next += batch;
        renderer.ApplyTechniquePass(buffer);
        renderer.SetIndexBuffer(mIndexBuffer);
        // Every batch is written from slot 0, so the first 6 indices per particle always address
        // its vertices, and older data in later slots is not drawn.
        if (renderer.GetIndexCount() > 0)
            backend->DrawIndexed(false, 6 * batch);
    }
}
