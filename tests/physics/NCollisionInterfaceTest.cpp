/*
 * Checks the geometry a shape works out for a query: its bounds at rest and along a sweep, the
 * overlap test, and the features a sweep is tested against. Most tests run over a table whose
 * cases build fresh shapes, attach a TestTransformSource and compare the result. In the overlap
 * and feature tests the candidate is the shape asked and the other is the one that queries or
 * moves, so a pair may answer differently when the two change places.
 */
#include "physics/NCollisionInterface.h"

#include "tests/physics/CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace
{
class NCollisionInterfaceTest : public CollisionFixture
{
};

// Compares within 1e-5, since sums such as 1 + 2 + 0.015 are not exact in float.
void ExpectBounds(const NCollisionBounds& actual, const NCollisionBounds& expected)
{
    ExpectNear3(actual.mMin, expected.mMin, 1e-5f);
    ExpectNear3(actual.mMax, expected.mMax, 1e-5f);
}

TEST_F(NCollisionInterfaceTest, BoundsFollowShapeScaleOffsetAndSkin)
{
    // The position must not show: the expected bounds lie about the origin, not about 100.
    TestTransformSource scaled(Vec3(100, 100, 100));
    scaled.mScale = Vec3(2, 3, 4);

    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<NCollisionInstance>()> make;
        uint32_t flags;
        NCollisionBounds expected;
    };
    // The scale (2, 3, 4) reaches only some shapes. The capsule stays at radius 0.5 and half
    // height 1 + 0.5 = 1.5; the box keeps its extents, with -2 taken as 2 and the undefined one as
    // 0. A mesh without vertices gets a box of 10000 each way, times the scale.
    const Case cases[] = {
        // Radius 1 times the smallest scale 2, shifted by the offset, widened by 0.015.
        {"scaled sphere with offset and skin",
         [] {
             auto s = MakeSphere(1.0f);
             s->SetOffset(Vec3(1, 0, 0));
             return s;
         },
         kBoundsSkin | kBoundsFacedOffset, {Vec3(-1.015f, -2.015f, -2.015f), Vec3(3.015f, 2.015f, 2.015f)}},
        {"scaled sphere, offset ignored without the flag",
         [] {
             auto s = MakeSphere(1.0f);
             s->SetOffset(Vec3(1, 0, 0));
             return s;
         },
         0, {Vec3(-2, -2, -2), Vec3(2, 2, 2)}},
        {"capsule ignores scale", [] { return MakeCapsule(0.5f, 1.0f); }, 0,
         {Vec3(-0.5f, -0.5f, -1.5f), Vec3(0.5f, 0.5f, 1.5f)}},
        {"point", [] { return std::make_unique<NCollisionPoint>(); }, kBoundsSkin,
         {Vec3(-0.015f, -0.015f, -0.015f), Vec3(0.015f, 0.015f, 0.015f)}},
        {"box with a negative and an undefined extent",
         [] { return MakeBox(Vec3(1, -2, std::numeric_limits<float>::quiet_NaN())); }, 0,
         {Vec3(-1, -2, 0), Vec3(1, 2, 0)}},
        {"mesh without vertices", [] { return std::make_unique<NCollisionTriMesh>(); }, 0,
         {Vec3(-20000, -30000, -40000), Vec3(20000, 30000, 40000)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto primitive = c.make();
        primitive->SetTransformSource(&scaled);
        if (auto* mesh = DynamicCast<NCollisionTriMesh>(primitive.get()))
            mesh->ComputeLocalBounds();
        NCollisionBounds bounds;
        primitive->GetBounds(bounds, c.flags);
        ExpectBounds(bounds, c.expected);
    }
}

TEST_F(NCollisionInterfaceTest, SweptBoundsSpanBothEnds)
{
    NCollisionPoint point;
    NCollisionBounds bounds;
    // The ends come in no fixed order, so each axis takes its own minimum and maximum: x runs from
    // -2 to 0, y from 0 to 1.
    point.GetSweptBounds(bounds, Vec3(0, 0, 0), Vec3(-2, 1, 0), 0);
    ExpectBounds(bounds, {Vec3(-2, 0, 0), Vec3(0, 1, 0)});

    auto sphere = MakeSphere(0.5f);
    // The reach is 0.5 + 0.015 = 0.515 about both ends, so x runs from 1 - 0.515 = 0.485 to 3 +
    // 0.515 = 3.515.
    sphere->GetSweptBounds(bounds, Vec3(1, 1, 1), Vec3(3, -1, 1), kBoundsSkin);
    ExpectBounds(bounds, {Vec3(0.485f, -1.515f, 0.485f), Vec3(3.515f, 1.515f, 1.515f)});
}

// The candidate stands where its transform source puts it, while the other shape's place is passed
// to the call, so the other needs no source.
struct OverlapCase
{
    const char* name;
    std::function<std::unique_ptr<NCollisionInstance>()> candidate;
    Vec3 candidateAt;
    std::function<std::unique_ptr<NCollisionInstance>()> other;
    Vec3 otherCentre;
    bool overlaps;
};

std::unique_ptr<NCollisionInstance> Point()
{
    return std::make_unique<NCollisionPoint>();
}

TEST_F(NCollisionInterfaceTest, OverlapTestsCoverTheListedPairsInclusively)
{
    const auto sphere1 = [] { return MakeSphere(1.0f); };
    const auto sphereHalf = [] { return MakeSphere(0.5f); };
    const auto capsule = [] { return MakeCapsule(0.5f, 1.0f); };
    const auto flatCapsule = [] { return MakeCapsule(0.5f, 0.0f); };
    const auto box = [] { return MakeBox(Vec3(1, 1, 1)); };
    // Touching counts as overlap: radii 1 + 0.5 reach exactly 1.5, and 1.5001 is out. A capsule
    // reaches 1 + 0.5 = 1.5 along its axis and 0.5 + 0.5 = 1 sideways to the small sphere; without
    // an axis it acts as a sphere of 0.5. Boxes compare x and y only, so extents 1 + 1 meet at 2
    // even with 50 between their heights. A pair that is not listed answers false even when both
    // centres coincide.
    const OverlapCase cases[] = {
        {"spheres touching exactly", sphere1, Vec3(), sphereHalf, Vec3(1.5f, 0, 0), true},
        {"spheres apart", sphere1, Vec3(), sphereHalf, Vec3(1.5001f, 0, 0), false},
        {"sphere and point inside", sphere1, Vec3(5, 0, 0), Point, Vec3(5.5f, 0, 0), true},
        {"sphere and point outside", sphere1, Vec3(5, 0, 0), Point, Vec3(6.5f, 0, 0), false},
        {"capsule and point on the axis segment", capsule, Vec3(), Point, Vec3(0, 0, 0.9f), true},
        {"capsule and point on the axis within the cap", capsule, Vec3(), Point, Vec3(0, 0, 1.5f), true},
        {"capsule and point on the axis beyond the cap", capsule, Vec3(), Point, Vec3(0, 0, 1.6f), false},
        {"capsule and point beside the axis", capsule, Vec3(), Point, Vec3(0.5f, 0, 0.2f), true},
        {"capsule and point too far beside", capsule, Vec3(), Point, Vec3(0.6f, 0, 0.2f), false},
        {"capsule and sphere grow the reach", capsule, Vec3(), sphereHalf, Vec3(1.0f, 0, 0.2f), true},
        {"capsule without axis and far point", flatCapsule, Vec3(), Point, Vec3(3, 0, 0), false},
        {"capsule without axis and near point", flatCapsule, Vec3(), Point, Vec3(0.4f, 0, 0), true},
        {"boxes ignore height", box, Vec3(), box, Vec3(2, 2, 50), true},
        {"boxes apart", box, Vec3(), box, Vec3(2.1f, 0, 0), false},
        {"box and point", box, Vec3(), Point, Vec3(1, -1, 9), true},
        {"box and point outside", box, Vec3(), Point, Vec3(1.1f, 0, 0), false},
        {"sphere and querying capsule are not a listed pair", sphere1, Vec3(), capsule, Vec3(), false},
        {"point never overlaps", Point, Vec3(), sphere1, Vec3(), false},
        {"mesh never overlaps", [] { return std::make_unique<NCollisionTriMesh>(); }, Vec3(), sphere1, Vec3(),
         false},
    };
    for (const OverlapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Declared before the candidate, so it is destroyed after the shape that points to it.
        TestTransformSource at(c.candidateAt);
        auto candidate = c.candidate();
        candidate->SetTransformSource(&at);
        auto other = c.other();
        NArray<NCollisionHit> hits;
        ASSERT_EQ(candidate->Overlaps(other.get(), c.otherCentre, other.get(), hits), c.overlaps);
        // Also stops the test before hits[0] is read from an empty list.
        ASSERT_EQ(hits.GetCount(), c.overlaps ? 1u : 0u);
        if (c.overlaps)
        {
            EXPECT_EQ(hits[0].mPrimitive, candidate->GetHandle());
        }
    }
}

// The order of the fields matters: the table below fills them by position, so {8, 12, 12, 0} is
// eight spheres, twelve cylinders, twelve triangles and no walls.
struct FeatureCounts
{
    uint32_t spheres = 0;
    uint32_t cylinders = 0;
    uint32_t triangles = 0;
    uint32_t walls = 0;
    bool operator==(const FeatureCounts&) const = default;
};

FeatureCounts Count(const NArray<NCollisionFeature>& features)
{
    FeatureCounts counts;
    for (const NCollisionFeature& f : features)
    {
        counts.spheres += f.mKind == kFeatureSphere;
        counts.cylinders += f.mKind == kFeatureCylinder;
        counts.triangles += f.mKind == kFeatureTriangle;
        counts.walls += f.mKind == kFeatureWall;
    }
    return counts;
}

TEST_F(NCollisionInterfaceTest, PairsBuildTheirGrownFeatures)
{
    const auto point = [] { return Point(); };
    const auto sphere = [] { return MakeSphere(0.5f); };
    const auto capsule = [] { return MakeCapsule(0.5f, 1.0f); };
    const auto box = [] { return MakeBox(Vec3(1, 1, 1)); };
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<NCollisionInstance>()> candidate;
        std::function<std::unique_ptr<NCollisionInstance>()> mover;
        bool result;
        FeatureCounts counts;
    };
    // A capsule against a point, sphere or capsule gives two end spheres and one cylinder. A box
    // with a capsule gives 8 corners, 12 edges and 6 faces of two triangles each; two boxes give
    // four walls. True with no features is a valid answer, as for sphere and box; only point
    // against point answers false.
    const Case cases[] = {
        {"point, point", point, point, false, {}},
        {"point, sphere", point, sphere, true, {}},
        {"point, capsule", point, capsule, true, {2, 1, 0, 0}},
        {"point, box", point, box, true, {0, 0, 0, 4}},
        {"box, box", box, box, true, {0, 0, 0, 4}},
        {"box, point", box, point, true, {0, 0, 0, 4}},
        {"box, capsule", box, capsule, true, {8, 12, 12, 0}},
        {"box, sphere", box, sphere, true, {}},
        {"capsule, box", capsule, box, true, {8, 12, 12, 0}},
        {"capsule, sphere", capsule, sphere, true, {2, 1, 0, 0}},
        {"capsule, point", capsule, point, true, {2, 1, 0, 0}},
        {"capsule, capsule", capsule, capsule, true, {2, 1, 0, 0}},
        {"sphere, sphere", sphere, sphere, true, {1, 0, 0, 0}},
        {"sphere, capsule", sphere, capsule, true, {2, 1, 0, 0}},
        {"sphere, box", sphere, box, true, {}},
        {"sphere, point", sphere, point, true, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestTransformSource here(Vec3(1, 2, 3));
        auto candidate = c.candidate();
        auto mover = c.mover();
        candidate->SetTransformSource(&here);
        mover->SetTransformSource(&here);
        NArray<NCollisionHit> hits;
        NArray<NCollisionFeature> features;
        EXPECT_EQ(candidate->BuildSweepFeatures(hits, features, mover.get(), mover.get(), NCollisionBounds()),
                  c.result);
        EXPECT_TRUE(Count(features) == c.counts);
    }
}

TEST_F(NCollisionInterfaceTest, CapsuleMeetsABoxAsARoundedBoxAboutTheBox)
{
    TestTransformSource boxAt(Vec3(0, 0, 0));
    // The capsule's own place must not enter the features; they are built about the box.
    TestTransformSource capsuleAt(Vec3(-5, 0, 0));
    auto box = MakeBox(Vec3(1, 1, 1));
    auto capsule = MakeCapsule(0.5f, 1.0f);
    box->SetTransformSource(&boxAt);
    capsule->SetTransformSource(&capsuleAt);
    NArray<NCollisionHit> hits;
    NArray<NCollisionFeature> features;
    ASSERT_TRUE(box->BuildSweepFeatures(hits, features, capsule.get(), capsule.get(), NCollisionBounds()));
    // The order is fixed: corners at 0 to 7, edges at 8 to 19, face triangles at 20 to 31. The
    // loops below depend on it.
    ASSERT_EQ(features.GetCount(), 32u);
    // Corners at the box grown by the half axis: (+-1, +-1, +-2), radius 0.5.
    for (uint32_t i = 0; i < 8; ++i)
    {
        const Vec3 c = features[i].GetPoint(0);
        EXPECT_EQ(features[i].mKind, kFeatureSphere);
        EXPECT_EQ(Vec3(std::fabs(c.x), std::fabs(c.y), std::fabs(c.z)), Vec3(1, 1, 2));
        EXPECT_EQ(features[i].mGeometry[3], 0.5f);
    }
    for (uint32_t i = 8; i < 20; ++i)
        EXPECT_EQ(features[i].mKind, kFeatureCylinder);
    // Faces 0.5 outside the sides, 1.5 above and below the box; each
    // triangle faces away from the box centre.
    const float faceDistance[6] = {2.5f, 2.5f, 1.5f, 1.5f, 1.5f, 1.5f};
    for (uint32_t i = 20; i < 32; ++i)
    {
        const NCollisionFeature& f = features[i];
        ASSERT_EQ(f.mKind, kFeatureTriangle);
        Vec3 n;
        Vec3Normalize(Vec3Cross(f.GetPoint(1) - f.GetPoint(0), f.GetPoint(2) - f.GetPoint(0)), n);
        // Two triangles in a row share a face, so (i - 20) / 2 picks the distance: 20 and 21 read
        // entry 0, 22 and 23 entry 1. Top and bottom are 1 + 1 + 0.5 = 2.5 out, a side 1 + 0.5 =
        // 1.5. As the box centre is the origin, a triangle wound the wrong way would give a
        // negative distance.
        EXPECT_NEAR(Vec3Dot(n, f.GetPoint(0)), faceDistance[(i - 20) / 2], 1e-6f);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(Vec3Dot(n, f.GetPoint(k)), faceDistance[(i - 20) / 2], 1e-6f);
    }
}
} // namespace
