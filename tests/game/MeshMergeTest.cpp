/*
 * Checks when MergeMeshObjects joins several mesh records into one and when it refuses. Records
 * are built through NMeshPart by PositionsObject, kept in an NArray that is merged in place, and
 * read back with MeshObjectView. The records hold blocks that need freeing, so the tests that fill
 * an array end with FreeObjects.
 */
#include "game/MeshMerge.h"

#include "game/NMeshPart.h"
#include "tests/game/MeshObjectView.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// An object of vertexCount vertices along x and the triangle (0, 1, 2) repeated.
NM3DObject PositionsObject(uint32_t vertexCount, uint32_t triangles)
{
    NMeshPart part;
    for (uint32_t v = 0; v < vertexCount; ++v)
        part.AddVertex(NMeshVertex(Vec3(float(v), 0, 0), Vec3(0, 0, 1), 255));
    for (uint32_t t = 0; t < triangles; ++t)
        part.AddTriangle(0, 1, 2);
    NM3DObject object;
    // The true adds the colour stream, which makes up the four streams counted after a refused
    // merge.
    part.BuildObject(object, true);
    return object;
}

TEST(MeshMerge, MalformedObjectsAreLeftAsTheyWere)
{
    struct Case
    {
        const char* name;
        void (*spoil)(NM3DObject& object);
    };
    const Case cases[] = {
        {"stream count beyond the list", [](NM3DObject& o) { o.mStreamCount = 5; }},
        {"no position stream first", [](NM3DObject& o) { std::swap(o.mStreams[0], o.mStreams[1]); }},
        {"positions of two floats", [](NM3DObject& o) { o.mStreams[0].mComponentCount = 2; }},
        {"index past the vertices", [](NM3DObject& o) { o.mIndexData[1] = 3; }},
        {"a broken triangle", [](NM3DObject& o) { o.mIndexCount = 2; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NArray<NM3DObject> objects;
        objects.Add(PositionsObject(3, 1));
        objects.Add(PositionsObject(3, 1));
        // The first object stays sound, so a merge that started on it before checking the second
        // would show in the expectations below.
        c.spoil(objects[1]);
        const uint16_t* indices = objects[1].mIndexData;
        EXPECT_FALSE(MergeMeshObjects(objects));
        ASSERT_EQ(objects.GetCount(), 2u);
        EXPECT_EQ(objects[1].mIndexData, indices);
        EXPECT_EQ(objects[0].mStreams.GetCount(), 4u);
        FreeObjects(objects);
    }
    NArray<NM3DObject> none;
    EXPECT_FALSE(MergeMeshObjects(none));
}

TEST(MeshMerge, VerticesBeyondSixteenBitIndicesAreRefused)
{
    NArray<NM3DObject> objects;
    objects.Add(PositionsObject(40000, 1));
    // 40000 + 25537 = 65537 vertices, one more than the 65536 that indices 0 to 65535 can name.
    objects.Add(PositionsObject(25537, 1));
    EXPECT_FALSE(MergeMeshObjects(objects));
    EXPECT_EQ(objects.GetCount(), 2u);
    // One vertex fewer fits exactly.
    NM3DObject::Free(objects[1]);
    objects[1] = PositionsObject(25536, 1);
    ASSERT_TRUE(MergeMeshObjects(objects));
    ASSERT_EQ(objects.GetCount(), 1u);
    const MeshObjectView view(objects[0]);
    EXPECT_EQ(view.positions.size(), 65536u);
    // Index 3 is the second object's first corner: its 0 shifted by the 40000 vertices before it.
    EXPECT_EQ(view.indices[3], 40000);
    EXPECT_EQ(view.positions[40002], Vec3(2, 0, 0));
    FreeObjects(objects);
}
}
