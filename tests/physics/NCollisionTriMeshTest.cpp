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

const Vec3 kTriangle[3] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)};
const uint16_t kTriangleIndices[3] = {0, 1, 2};

TEST_F(NCollisionTriMeshTest, ObjectsAreJoinedWithShiftedIndices)
{
    const NCollisionMeshObject objects[2] = {{kTriangle, 3, kTriangleIndices, 3}, {kTriangle, 3, kTriangleIndices, 3}};
    NCollisionTriMesh mesh;
    ASSERT_TRUE(mesh.BuildFromMesh(objects, 2));
    ASSERT_EQ(mesh.GetVertexCount(), 6);
    ASSERT_EQ(mesh.GetIndexCount(), 6);
    for (uint16_t i = 0; i < 6; ++i)
        EXPECT_EQ(mesh.GetIndices()[i], i);
    EXPECT_EQ(mesh.GetMeshBounds().mMin, Vec3(0, 0, 0));
    EXPECT_EQ(mesh.GetMeshBounds().mMax, Vec3(1, 1, 0));
}

TEST_F(NCollisionTriMeshTest, ObjectsThatDisagreeWithTheirOwnCountsAreLeftOut)
{
    const uint16_t pastEnd[3] = {0, 1, 3};
    const uint16_t four[4] = {0, 1, 2, 0};
    static std::vector<Vec3> many(65536, Vec3(5, 5, 5));
    static std::vector<uint16_t> manyIndices = {0, 1, 65535};
    struct Case
    {
        const char* name;
        NCollisionMeshObject bad;
    };
    const Case cases[] = {
        {"index past its vertices", {kTriangle, 3, pastEnd, 3}},
        {"index count not a whole triangle", {kTriangle, 3, four, 4}},
        {"negative vertex count", {kTriangle, -3, kTriangleIndices, 3}},
        {"negative index count", {kTriangle, 3, kTriangleIndices, -3}},
        {"positions missing", {nullptr, 3, kTriangleIndices, 3}},
        {"indices missing", {kTriangle, 3, nullptr, 3}},
        // Placed after the good triangle its indices would need 65539 vertices.
        {"beyond 16-bit indices", {many.data(), 65536, manyIndices.data(), 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const NCollisionMeshObject objects[3] = {{kTriangle, 3, kTriangleIndices, 3}, c.bad,
                                                 {kTriangle, 3, kTriangleIndices, 3}};
        NCollisionTriMesh mesh;
        EXPECT_FALSE(mesh.BuildFromMesh(objects, 3));
        ASSERT_EQ(mesh.GetVertexCount(), 6);
        ASSERT_EQ(mesh.GetIndexCount(), 6);
        EXPECT_EQ(mesh.GetIndices()[5], 5);
    }
    NCollisionTriMesh mesh;
    EXPECT_FALSE(mesh.BuildFromMesh(nullptr, 2));
    EXPECT_FALSE(mesh.BuildFromMesh(nullptr, -1));
    EXPECT_TRUE(mesh.BuildFromMesh(nullptr, 0));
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
    const std::vector<Vec3> downward = {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 0, 0)};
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
        const NCollisionBounds everywhere{Vec3(-100, -100, -100), Vec3(100, 100, 100)};
        EXPECT_TRUE(mesh.BuildSweepFeatures(hits, features, mover.get(), mover.get(), everywhere));
        std::vector<int32_t> kinds;
        for (const NCollisionFeature& f : features)
            kinds.push_back(f.mKind);
        EXPECT_EQ(kinds, c.kinds);
    }
}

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
    ASSERT_EQ(features.GetCount(), 1u);
    ExpectNear3(features[0].GetPoint(1), Vec3(1, 0, 0));
}
} // namespace
