/*
 * Builds small NMeshPart meshes vertex by vertex and checks their defaults, appending, copying and
 * conversion to an NM3DObject. Triangle supplies the usual input, and MeshObjectView turns the
 * built record's streams back into values to compare. The record is freed by the test that builds
 * it.
 */
#include "game/NMeshPart.h"

#include "tests/game/MeshObjectView.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
NMeshPart Triangle(float z)
{
    NMeshPart part;
    part.AddVertex(NMeshVertex(Vec3(0, 0, z), Vec3(0, 0, 1), 255));
    part.AddVertex(NMeshVertex(Vec3(1, 0, z), Vec3(0, 0, 1), 224));
    part.AddVertex(NMeshVertex(Vec3(0, 1, z), Vec3(0, 0, 1), 0));
    part.AddTriangle(0, 1, 2);
    return part;
}

TEST(NMeshPart, DefaultVertexIsZeroAndOpaque)
{
    const NMeshVertex vertex;
    EXPECT_EQ(vertex.mPosition, Vec3());
    EXPECT_EQ(vertex.mNormal, Vec3());
    EXPECT_EQ(vertex.mTexCoord, Vec2());
    // The OR of the three is 0 just when each of them is 0.
    EXPECT_EQ(vertex.mColor[0] | vertex.mColor[1] | vertex.mColor[2], 0);
    EXPECT_EQ(vertex.mColor[3], 255);
}

TEST(NMeshPart, AppendShiftsTheOtherPartsIndicesByTheVerticesBefore)
{
    NMeshPart object;
    ASSERT_TRUE(object.Append(Triangle(0)));
    // Into an empty part the indices come unchanged.
    ASSERT_EQ(object.mIndices.GetCount(), 3u);
    EXPECT_EQ(object.mIndices[0], 0);
    EXPECT_EQ(object.mIndices[2], 2);
    ASSERT_TRUE(object.Append(Triangle(1)));
    ASSERT_EQ(object.mVertices.GetCount(), 6u);
    const uint16_t expected[] = {0, 1, 2, 3, 4, 5};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(object.mIndices[i], expected[i]);
    EXPECT_EQ(object.mVertices[3].mPosition, Vec3(0, 0, 1));
}

TEST(NMeshPart, AppendBeyondSixteenBitIndicesIsRefused)
{
    NMeshPart big;
    // Two free places are left, so a triangle's three vertices are one too many and nothing of it
    // may be added.
    for (uint32_t v = 0; v < kMaxMeshPartVertices - 2; ++v)
        big.AddVertex(NMeshVertex());
    EXPECT_FALSE(big.Append(Triangle(0)));
    EXPECT_EQ(big.mVertices.GetCount(), kMaxMeshPartVertices - 2);
    EXPECT_EQ(big.mIndices.GetCount(), 0u);
    // With three places free the triangle fits exactly: its vertex 2 becomes 65533 + 2 = 65535,
    // the highest 16-bit index.
    big.mVertices.SetCount(kMaxMeshPartVertices - 3);
    ASSERT_TRUE(big.Append(Triangle(0)));
    EXPECT_EQ(big.mIndices[2], 65535);
}

TEST(NMeshPart, CopyKeepsCountsMinimumsAndTheFixedFlag)
{
    NMeshPart part = Triangle(0);
    part.mVertices.SetMinCapacity(8);
    part.mIndices.SetFixed(true);
    const NMeshPart copy(part);
    EXPECT_EQ(copy.mVertices.GetCount(), 3u);
    EXPECT_EQ(copy.mVertices.GetMinCapacity(), 8u);
    EXPECT_TRUE(copy.mIndices.IsFixed());
    EXPECT_EQ(copy.mIndices.GetCount(), 3u);
}

TEST(NMeshPart, ObjectRecordHoldsEveryVertexInItsStreams)
{
    NMeshPart part = Triangle(2);
    part.mVertices[1].mTexCoord = Vec2(0.25f, 0.5f);
    for (bool withColors : {true, false})
    {
        NM3DObject object;
        part.BuildObject(object, withColors);
        EXPECT_EQ(object.mStreamCount, withColors ? 4u : 3u);
        EXPECT_EQ(object.mVertexCount, 3u);
        EXPECT_EQ(object.mIndexCount, 3u);
        const MeshObjectView view(object);
        // x comes from vertex 1 and z from the argument of Triangle(2).
        EXPECT_EQ(view.positions[1], Vec3(1, 0, 2));
        EXPECT_EQ(view.normals[2], Vec3(0, 0, 1));
        EXPECT_EQ(view.texCoords[1], Vec2(0.25f, 0.5f));
        EXPECT_EQ(view.colors.size(), withColors ? 3u : 0u);
        if (withColors)
        {
            // The shade 224 fills red, green and blue while alpha stays 255. The extra parentheses
            // keep the macro from splitting the braces at their commas.
            EXPECT_EQ(view.colors[1], (std::array<uint8_t, 4>{224, 224, 224, 255}));
        }
        NM3DObject::Free(object);
    }
}
}
