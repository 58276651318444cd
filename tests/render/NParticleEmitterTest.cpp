// The particle emitter on the recording device: its buffers, the corner
// offsets it writes, batching, renewal after a reset, and the table sine.

#include "core/MathUtil.h"
#include "render/NParticleEmitter.h"
#include "render/NVertexBuffer.h"
#include "tests/render/RendererFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Fills an emitter's particle list, draws it on the recording backend and reads the written
// buffers back, one stream at a time, to compare them with values worked out by hand. Most tests
// draw first and then read, because the particle data reaches the streams during the draw; the
// corner stream and the indices are already there after construction. The reader's range counts in
// values of T, not bytes or vertices, and must lie inside the buffer. Other tests count recorded
// calls over batches, resets and deletion, and the last compares the table sine with the
// library's.
template <typename T>
std::vector<T> StreamValues(FakeRenderBackend& backend, const NParticleEmitter& emitter, uint32_t stream,
                            size_t first, size_t count)
{
    const std::vector<uint8_t>& bytes = backend.mBufferBytes[emitter.mVertexBuffer->mStreams[stream]->mName];
    std::vector<T> values(count);
    memcpy(values.data(), bytes.data() + first * sizeof(T), count * sizeof(T));
    return values;
}

NParticle MakeParticle(float angle, float halfWidth, float halfHeight)
{
    NParticle particle;
    particle.mAngle = angle;
    particle.mHalfWidth = halfWidth;
    particle.mHalfHeight = halfHeight;
    return particle;
}

using NParticleEmitterTest = RendererFixture;

// The sizes follow from 8192 slots: four vertices each make 32768, and two triangles of three
// indices each make 49152.
TEST_F(NParticleEmitterTest, MakesFiveStreamsOfAllSlotsAndTheIndicesAtOnce)
{
    NParticleEmitter emitter;
    EXPECT_EQ(emitter.mParticleCapacity, 8192u);
    EXPECT_EQ(emitter.mVertexCapacity, 32768u);
    EXPECT_EQ(emitter.mIndexCount, 49152u);
    EXPECT_EQ(emitter.mParticles.GetCount(), 0u);
    ASSERT_NE(emitter.mVertexBuffer, nullptr);
    ASSERT_NE(emitter.mIndexBuffer, nullptr);
    const NVertexBuffer& buffer = *emitter.mVertexBuffer;
    ASSERT_EQ(buffer.mStreamCount, 5u);
    EXPECT_FALSE(buffer.mDynamic);
    const uint32_t usages[] = {0, 1, 4, 5, 6};
    // Bytes per vertex in each stream: three floats, three floats, four colour bytes, two floats,
    // two floats.
    const uint32_t bytes[] = {12, 12, 4, 8, 8};
    for (uint32_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(buffer.mUsages[i], usages[i]);
        EXPECT_EQ(mBackend.mBufferBytes[buffer.mStreams[i]->mName].size(), 32768u * bytes[i]) << i;
    }
    EXPECT_EQ(emitter.mIndexBuffer->mIndexCount, 49152u);
    // The last slot is 8191, so its first vertex is 8191 * 4 = 32764; with two floats per vertex,
    // its values start at 2 * 32764.
    EXPECT_EQ(StreamValues<float>(mBackend, emitter, 3, 2 * 32764, 8),
              (std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}));
    const std::vector<uint8_t>& indexBytes = mBackend.mBufferBytes[emitter.mIndexBuffer->mBuffer->mName];
    std::vector<uint16_t> last(6);
    // An index takes two bytes, so the last slot's six indices are the final 12 bytes. The
    // highest, 32767, still fits in 16 bits.
    memcpy(last.data(), indexBytes.data() + 2 * (49152 - 6), 12);
    EXPECT_EQ(last, (std::vector<uint16_t>{32764, 32766, 32765, 32765, 32766, 32767}));
    std::vector<uint16_t> second(6);
    // Byte 12 skips slot 0's six indices. Slot 1 starts at vertex 4 and repeats the same pattern,
    // raised by 4.
    memcpy(second.data(), indexBytes.data() + 12, 12);
    EXPECT_EQ(second, (std::vector<uint16_t>{4, 6, 5, 5, 6, 7}));
}

TEST_F(NParticleEmitterTest, CornersTurnWithTheParticlesAngle)
{
    struct Case
    {
        float angle;
        float expected[8];
    };
    // Without a turn the corners are plus or minus the half sizes. A quarter turn takes (x, y) to
    // (-y, x), so the first corner (-2, 1) becomes (-1, -2).
    const Case cases[] = {
        {0.0f, {-2, 1, 2, 1, -2, -1, 2, -1}},
        {1.5707964f, {-1, -2, -1, 2, 1, -2, 1, 2}},
    };
    NParticleEmitter emitter;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.angle);
        // Emptied so that each case's particle lands in slot 0, where the eight floats are read.
        emitter.mParticles.RemoveAll();
        emitter.mParticles.Add(MakeParticle(c.angle, 2.0f, 1.0f));
        emitter.Draw(*mRenderer, nullptr);
        const std::vector<float> corners = StreamValues<float>(mBackend, emitter, 4, 0, 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(corners[i], c.expected[i], 1e-5f) << i;
    }
}

TEST_F(NParticleEmitterTest, EveryVertexOfASlotCarriesItsParticle)
{
    NParticleEmitter emitter;
    NParticle particle = MakeParticle(0.0f, 1.0f, 1.0f);
    particle.mPosition = Vec3(1, 2, 3);
    particle.mNormal = Vec3(4, 5, 6);
    particle.mColor = NColor32(10, 20, 30, 40);
    // A default particle takes slot 0, which puts the tested one in slot 1 and shows that slots do
    // not mix. Its first vertex is 4, hence value 12 in the three-float streams and 16 in the
    // four-byte colour stream.
    emitter.mParticles.Add(NParticle());
    emitter.mParticles.Add(particle);
    emitter.Draw(*mRenderer, nullptr);
    EXPECT_EQ(StreamValues<float>(mBackend, emitter, 0, 12, 12),
              (std::vector<float>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(StreamValues<float>(mBackend, emitter, 1, 12, 12),
              (std::vector<float>{4, 5, 6, 4, 5, 6, 4, 5, 6, 4, 5, 6}));
    EXPECT_EQ(StreamValues<uint8_t>(mBackend, emitter, 2, 16, 16),
              (std::vector<uint8_t>{10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40, 10, 20, 30, 40}));
    // The fixed corners are never mapped: four streams per batch, each
    // written whole from its first vertex, so mapped write-only.
    EXPECT_EQ(mBackend.mMapCount, 4u);
    EXPECT_EQ(mBackend.mUnmapCount, 4u);
    EXPECT_TRUE(mBackend.mMappedWriteOnly);
}

TEST_F(NParticleEmitterTest, ALongListDrawsInBatchesOf8192)
{
    NParticleEmitter emitter;
    // One more than a batch holds: the first draws 8192 * 6 = 49152 indices, the second 1 * 6.
    emitter.mParticles.SetCount(8193);
    emitter.mParticles[8192].mPosition = Vec3(7, 8, 9);
    mBackend.Take();
    emitter.Draw(*mRenderer, nullptr);
    const std::vector<std::string> draws = mBackend.Calls("draw");
    EXPECT_EQ(draws, (std::vector<std::string>{"draw triangles 49152", "draw triangles 6"}));
    // The second batch rewrote slot 0.
    EXPECT_EQ(StreamValues<float>(mBackend, emitter, 0, 0, 3), (std::vector<float>{7, 8, 9}));
    EXPECT_EQ(mBackend.mMapCount, 8u);
    // Each batch maps its particles' vertices alone: 12 bytes of centre, 12
    // of second vector, 4 of colour and 8 of offset each.
    EXPECT_EQ(mBackend.mMappedBytes, 8193u * 4 * (12 + 12 + 4 + 8));
    // The index buffer is bound once.
    EXPECT_EQ(mBackend.Calls("indices").size(), 1u);
}

TEST_F(NParticleEmitterTest, AnEmptyListMapsAndDrawsNothing)
{
    NParticleEmitter emitter;
    mBackend.Take();
    emitter.Draw(*mRenderer, nullptr);
    EXPECT_TRUE(mBackend.Take().empty());
    EXPECT_EQ(mBackend.mMapCount, 0u);
}

TEST_F(NParticleEmitterTest, AResetRenewsTheBuffersOnce)
{
    // Kept on the heap so it can be deleted before the last reset.
    auto* emitter = new NParticleEmitter();
    // A second creation gives back the first buffers.
    emitter->CreateDeviceResources();
    EXPECT_EQ(mBackend.Calls("delete buffer").size(), 6u);
    mBackend.Take();
    // Two rounds show that the counts do not grow. Had the second creation put the emitter on the
    // reset list twice, a reset would renew more than one set of five streams and an index buffer.
    for (int reset = 0; reset < 2; ++reset)
    {
        mRenderer->Reset(&mWindow, kWidth, kHeight);
        EXPECT_EQ(mBackend.Calls("delete buffer").size(), 6u);
        EXPECT_EQ(mBackend.Calls("vertex buffer").size(), 5u);
        EXPECT_EQ(mBackend.Calls("index buffer").size(), 1u);
        mBackend.Take();
    }
    ASSERT_NE(emitter->mVertexBuffer, nullptr);
    delete emitter;
    EXPECT_EQ(mBackend.Calls("delete buffer").size(), 6u);
    mBackend.Take();
    // Gone from the reset list.
    mRenderer->Reset(&mWindow, kWidth, kHeight);
    // An emitter still on the list would be called here after its deletion.
    EXPECT_TRUE(mBackend.Calls("delete buffer").empty());
    EXPECT_TRUE(mBackend.Calls("vertex buffer").empty());
}

TEST_F(NParticleEmitterTest, ACopyIsAPlainMeshSharingTheBuffers)
{
    NParticleEmitter emitter;
    EXPECT_TRUE(emitter.IsA(NMesh::StaticTypeId()));
    EXPECT_STREQ(emitter.GetTypeId().GetText(), "NParticleEmitter");
    // Declared after the emitter, so the copy is destroyed first, while the buffers it shares
    // still exist.
    std::unique_ptr<NAssetCreator> copy(emitter.CreateCopy());
    auto* mesh = static_cast<NMesh*>(copy.get());
    // Equality of type ids is exact, unlike IsA, which an emitter would also pass.
    EXPECT_EQ(mesh->GetTypeId(), NMesh::StaticTypeId());
    EXPECT_EQ(mesh->mVertexBuffer, emitter.mVertexBuffer);
    EXPECT_EQ(mesh->mIndexBuffer, emitter.mIndexBuffer);
}

TEST(TableSinFixed, ZeroQuarterTurnAndOddSymmetry)
{
    EXPECT_EQ(TableSinFixed(0.0f), 0.0f);
    EXPECT_EQ(TableSinFixed(1.5707964f), 1.0f);
    EXPECT_EQ(TableSinFixed(-1.5707964f), -1.0f);
    // The step of 0.37 lands at differing points of the curve over a little more than three full
    // turns.
    for (float x = 0.01f; x < 20.0f; x += 0.37f)
    {
        // The symmetry must hold to the bit, while the distance from the true sine may be as much
        // as a thousandth.
        EXPECT_EQ(TableSinFixed(-x), -TableSinFixed(x)) << x;
        EXPECT_NEAR(TableSinFixed(x), std::sin(x), 1e-3f) << x;
    }
}
} // namespace
