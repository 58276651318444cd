/*
 * Checks how a triangle mesh is built from model objects and what it then gives to a sweep.
 * BuildFromMesh joins the objects into one vertex and index list, skips malformed ones and takes
 * over the heap blocks of them all. TransformVertices then writes the world vertices from the
 * local ones and the transform source. BuildSweepFeatures turns the triangles within the swept
 * bounds into features whose kind and order depend on the moving shape.
 */
#include "physics/NCollisionTriMesh.h"

#include "tests/physics/CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class NCollisionTriMeshTest : public CollisionFixture
{
};

// Wound so that the normal is (0, 0, 1), which makes it a floor.
const std::vector<Vec3> kTriangle = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
const std::vector<uint16_t> kTriangleIndices = {0, 1, 2};

// Each call gives blocks of its own, because the build takes them over.
NM3DObject MakeTriangle()
{
    return MakeMeshObject(kTriangle, kTriangleIndices);
}

// The build owns what it is given: no block of the object is left behind.
bool BlocksReleased(const NM3DObject& object)
{
    for (const NM3DStream& stream : object.mStreams)
    {
        if (stream.mData != nullptr)
            return false;
    }
    return object.mIndexData == nullptr;
}

TEST_F(NCollisionTriMeshTest, ObjectsAreJoinedWithShiftedIndices)
{
    NM3DObject objects[2] = {MakeTriangle(), MakeTriangle()};
    NCollisionTriMesh mesh;
    ASSERT_TRUE(mesh.BuildFromMesh(2, objects));
    ASSERT_EQ(mesh.GetVertexCount(), 6);
    ASSERT_EQ(mesh.GetIndexCount(), 6);
    // The second triangle's 0, 1, 2 are moved up by the three vertices before it and become 3, 4,
    // 5.
    for (uint16_t i = 0; i < 6; ++i)
        EXPECT_EQ(mesh.GetIndices()[i], i);
    EXPECT_EQ(mesh.GetMeshBounds().mMin, Vec3(0, 0, 0));
    EXPECT_EQ(mesh.GetMeshBounds().mMax, Vec3(1, 1, 0));
    EXPECT_TRUE(BlocksReleased(objects[0]));
    EXPECT_TRUE(BlocksReleased(objects[1]));
}

TEST_F(NCollisionTriMeshTest, PositionsComeFromThePositionStreamAndEveryStreamIsReleased)
{
    // Streams in the order a model may list them: the positions are not first.
    const float normals[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float positions[9] = {2, 0, 1, 3, 0, 1, 2, 1, 1};
    const uint8_t colours[12] = {};
    NM3DObject object = MakeTriangle();
    // Gives back the blocks of MakeTriangle before its streams are replaced. The vertex and index
    // counts are not set again, so they must still be 3.
    NM3DObject::Free(object);
    object.mStreams.Clear();
    object.mStreams.Add(MakeStream(1, 4, 3, normals, sizeof(normals)));
    object.mStreams.Add(MakeStream(kVertexUsagePosition, 4, 3, positions, sizeof(positions)));
    object.mStreams.Add(MakeStream(4, 1, 4, colours, sizeof(colours)));
    object.mStreamCount = 3;
    // Made with new[] because the build takes over the block.
    object.mIndexData = new uint16_t[3]{2, 1, 0};

    NCollisionTriMesh mesh;
    ASSERT_TRUE(mesh.BuildFromMesh(1, &object));
    ASSERT_EQ(mesh.GetVertexCount(), 3);
    EXPECT_EQ(mesh.GetLocalVertices()[0], Vec3(2, 0, 1));
    EXPECT_EQ(mesh.GetLocalVertices()[2], Vec3(2, 1, 1));
    EXPECT_EQ(mesh.GetIndices()[0], 2);
    EXPECT_TRUE(BlocksReleased(object));
    EXPECT_EQ(object.mStreams.GetCount(), 3u);
    // Whoever held the object may free it again afterwards.
    NM3DObject::Free(object);
}

TEST_F(NCollisionTriMeshTest, ObjectsThatDisagreeWithTheirOwnCountsAreLeftOut)
{
    struct Case
    {
        const char* name;
        NM3DObject (*make)();
    };
    const Case cases[] = {
        {"index past its vertices", [] { return MakeMeshObject(kTriangle, {0, 1, 3}); }},
        {"index count not a whole triangle", [] { return MakeMeshObject(kTriangle, {0, 1, 2, 0}); }},
        {"negative vertex count stored unsigned",
         [] {
             NM3DObject o = MakeTriangle();
             // Read as unsigned this is 4294967293, far more than the stream holds.
             o.mVertexCount = static_cast<uint32_t>(-3);
             return o;
         }},
        {"negative index count stored unsigned",
         [] {
             NM3DObject o = MakeTriangle();
             // Minus 3 is a multiple of 3, so a signed test for whole triangles would let it
             // through.
             o.mIndexCount = static_cast<uint32_t>(-3);
             return o;
         }},
        {"positions missing",
         [] {
             NM3DObject o = MakeTriangle();
             // Freed by hand first: once the pointer is null, the build can no longer release the
             // block.
             delete[] o.mStreams[0].mData;
             o.mStreams[0].mData = nullptr;
             return o;
         }},
        {"indices missing",
         [] {
             NM3DObject o = MakeTriangle();
             delete[] o.mIndexData;
             o.mIndexData = nullptr;
             return o;
         }},
        {"no position stream",
         [] {
             NM3DObject o = MakeTriangle();
             o.mStreams[0].mUsage = 1;
             return o;
         }},
        {"position stream not three floats a vertex",
         [] {
             NM3DObject o = MakeTriangle();
             o.mStreams[0].mComponentCount = 2;
             return o;
         }},
        {"stream count past its stream list",
         [] {
             NM3DObject o = MakeTriangle();
             // The list holds one stream, so a loop that relies on the count alone would read past
             // its end.
             o.mStreamCount = 2;
             return o;
         }},
        // Placed after the good triangle its indices would need 65539 vertices.
        {"beyond 16-bit indices",
         [] { return MakeMeshObject(std::vector<Vec3>(65536, Vec3(5, 5, 5)), {0, 1, 65535}); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NM3DObject objects[3] = {MakeTriangle(), c.make(), MakeTriangle()};
        NCollisionTriMesh mesh;
        // False reports that something was left out; the mesh is still built from the rest.
        EXPECT_FALSE(mesh.BuildFromMesh(3, objects));
        ASSERT_EQ(mesh.GetVertexCount(), 6);
        ASSERT_EQ(mesh.GetIndexCount(), 6);
        // The last triangle starts at 3, not 6: a skipped object must not add to the index shift
        // of those after it.
        EXPECT_EQ(mesh.GetIndices()[5], 5);
        for (const NM3DObject& object : objects)
            EXPECT_TRUE(BlocksReleased(object));
    }
    NCollisionTriMesh mesh;
    // A count without objects or a negative count fails, while zero objects make a valid, empty
    // mesh.
    EXPECT_FALSE(mesh.BuildFromMesh(2, nullptr));
    EXPECT_FALSE(mesh.BuildFromMesh(-1, nullptr));
    EXPECT_TRUE(mesh.BuildFromMesh(0, nullptr));
    EXPECT_EQ(mesh.GetVertexCount(), 0);
}

TEST_F(NCollisionTriMeshTest, TransformScalesRotatesThenMoves)
{
    NCollisionTriMesh mesh;
    BuildMesh(mesh, {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)}, {0, 1, 2});
    mesh.TransformVertices(); // no source: copied
    ExpectNear3(mesh.GetWorldVertices()[0], Vec3(1, 0, 0));

    TestTransformSource source(Vec3(1, 2, 3));
    source.mScale = Vec3(2, 2, 2);
    source.mRotation = Quat::FromAxisAngle(Vec3(0, 0, 1), 1.5707963f);
    mesh.SetTransformSource(&source);
    mesh.TransformVertices();
    // The first vertex (1, 0, 0) is scaled to (2, 0, 0), turned a quarter about z to (0, 2, 0) and
    // moved to (1, 4, 3).
    ExpectNear3(mesh.GetWorldVertices()[0], Vec3(1, 4, 3));
    ExpectNear3(mesh.GetWorldVertices()[1], Vec3(-1, 2, 3));
    ExpectNear3(mesh.GetWorldVertices()[2], Vec3(1, 2, 5));
}

TEST_F(NCollisionTriMeshTest, LocalBoundsUniteTheScaledBoxWithItsRotatedCorners)
{
    NCollisionTriMesh mesh;
    BuildMesh(mesh, {Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(2, 1, 0)}, {0, 1, 2});
    TestTransformSource source;
    source.mRotation = Quat::FromAxisAngle(Vec3(0, 0, 1), 1.5707963f);
    mesh.SetTransformSource(&source);
    NCollisionBounds bounds;
    mesh.GetLocalBounds(bounds);
    // The box (0, 0, 0) to (2, 1, 0) turned a quarter about z covers x from -1 to 0 and y from 0
    // to 2. United with the unturned box this gives (-1, 0, 0) to (2, 2, 0).
    ExpectNear3(bounds.mMin, Vec3(-1, 0, 0));
    ExpectNear3(bounds.mMax, Vec3(2, 2, 0));
}

struct BuilderCase
{
    const char* name;
    std::vector<Vec3> vertices;
    int mover; // 0 point, 1 sphere, 2 capsule, 3 box
    std::vector<int32_t> kinds;
};

TEST_F(NCollisionTriMeshTest, BuilderEmitsTrianglesThenEdgesThenVertices)
{
    constexpr int32_t T = kFeatureTriangle;
    constexpr int32_t C = kFeatureCylinder;
    constexpr int32_t S = kFeatureSphere;
    const std::vector<Vec3> flat = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
    // Normal (0, -1, 0): neither up nor down.
    const std::vector<Vec3> upright = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)};
    // The same triangle with two corners swapped, which turns the normal to (0, 0, -1).
    const std::vector<Vec3> downward = {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 0, 0)};
    // For a sphere the vertices come before the edges, for a capsule after them. At a wall the
    // list reads as the face, then two triangles and two cylinders for each edge, then a cylinder
    // and two spheres for each vertex: 1 + 12 + 9 = 22. A box gets no features, yet the call still
    // returns true.
    const BuilderCase cases[] = {
        {"point", flat, 0, {T}},
        {"sphere", flat, 1, {T, S, S, S, C, C, C}},
        {"capsule on a floor", flat, 2, {T, C, C, C, S, S, S}},
        {"capsule under a ceiling", downward, 2, {T, C, C, C, S, S, S}},
        {"capsule at a wall", upright, 2, {T, T, T, C, C, T, T, C, C, T, T, C, C, C, S, S, C, S, S, C, S, S}},
        {"box", flat, 3, {}},
    };
    for (const BuilderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NCollisionTriMesh mesh;
        BuildMesh(mesh, c.vertices, {0, 1, 2});
        std::unique_ptr<NCollisionInstance> mover;
        if (c.mover == 0)
            mover = std::make_unique<NCollisionPoint>();
        else if (c.mover == 1)
            mover = MakeSphere(0.5f);
        else if (c.mover == 2)
            mover = MakeCapsule(0.5f, 1.0f);
        else
            mover = MakeBox(Vec3(1, 1, 1));
        NArray<NCollisionHit> hits;
        NArray<NCollisionFeature> features;
        // Wide enough that the bounds leave out no triangle.
        const NCollisionBounds everywhere{Vec3(-100, -100, -100), Vec3(100, 100, 100)};
        EXPECT_TRUE(mesh.BuildSweepFeatures(hits, features, mover.get(), mover.get(), everywhere));
        std::vector<int32_t> kinds;
        for (const NCollisionFeature& f : features)
            kinds.push_back(f.mKind);
        EXPECT_EQ(kinds, c.kinds);
    }
}

// The face is raised by 0.5 + 1 = 1.5. Edges and vertices rise by the half axis 1 only, since
// cylinders and spheres carry the radius themselves.
TEST_F(NCollisionTriMeshTest, CapsuleFeaturesStandAtTheRimsOfTheGrownFloor)
{
    NCollisionTriMesh mesh;
    BuildMesh(mesh, {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}, {0, 1, 2});
    auto capsule = MakeCapsule(0.5f, 1.0f);
    NArray<NCollisionHit> hits;
    NArray<NCollisionFeature> features;
    mesh.BuildSweepFeatures(hits, features, capsule.get(), capsule.get(),
                            {Vec3(-100, -100, -100), Vec3(100, 100, 100)});
    ASSERT_EQ(features.GetCount(), 7u);
    // The face raised by the radius and the half axis.
    ExpectNear3(features[0].GetPoint(0), Vec3(0, 0, 1.5f));
    // Edges (0,1), (0,2), (1,2) lifted by the half axis, then the vertices.
    ExpectNear3(features[1].GetPoint(1), Vec3(1, 0, 1));
    ExpectNear3(features[2].GetPoint(1), Vec3(0, 1, 1));
    ExpectNear3(features[3].GetPoint(0), Vec3(1, 0, 1));
    ExpectNear3(features[6].GetPoint(0), Vec3(0, 1, 1));
}

TEST_F(NCollisionTriMeshTest, OnlyTrianglesInTheSweptBoundsAreUsed)
{
    NCollisionTriMesh mesh;
    BuildMesh(mesh, {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(10, 0, 0), Vec3(11, 0, 0), Vec3(10, 1, 0)},
              {0, 1, 2, 3, 4, 5});
    NCollisionPoint point;
    NArray<NCollisionHit> hits;
    NArray<NCollisionFeature> features;
    // Touching bounds count.
    mesh.BuildSweepFeatures(hits, features, &point, &point, {Vec3(1, 1, 0), Vec3(2, 2, 2)});
    // The first triangle's bounds end at (1, 1, 0), where the query begins. The slanted triangle
    // itself does not reach that corner, so bounds are compared, not shapes. The second starts at
    // x = 10 and is out.
    ASSERT_EQ(features.GetCount(), 1u);
    ExpectNear3(features[0].GetPoint(1), Vec3(1, 0, 0));
}
} // namespace
