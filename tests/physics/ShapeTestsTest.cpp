/*
 * Sweeps a point from a start to an end against single collision features and checks the hit that
 * comes back. Tables of cases drive the first two tests: one goes through SweepFeature for
 * spheres, triangles, walls and cylinders, the other through ClampToSkin, the step that shortens a
 * move so that it stops a skin's width before a plane. The last test changes the margin held by
 * the collision manager and expects the sweep to follow it, which ties the two together. The
 * expected numbers in the first table rest on a margin of 0.015.
 */
#include "physics/ShapeTests.h"

#include "physics/NCollisionFeature.h"
#include "physics/NCollisionHit.h"
#include "tests/physics/CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// Ordered comparisons with NaN are false, so a range check written the wrong way round would let
// it through as a hit. The case that uses it expects a miss.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The fraction, position and normal are compared only when hits is true; the cases that miss fill
// them with zeros.
struct FeatureCase
{
    const char* name;
    NCollisionFeature feature;
    Vec3 start;
    Vec3 end;
    bool hits;
    // Share of the move from start to end, after the skin is taken off. It agrees with position:
    // for the head-on sphere, -3 + 0.3308333 * 6 = -1.015.
    float fraction;
    Vec3 position;
    Vec3 normal;
};

class ShapeTestsTest : public CollisionFixture
{
};

TEST_F(ShapeTestsTest, FeatureSweepsMeetTheirFrontsAndStopTheSkinShort)
{
    const NCollisionFeature unitSphere = NCollisionFeature::Sphere(Vec3(), 1.0f);
    // The corners run counter-clockwise seen from above, so the normal is (1, 0, 0) x (0, 1, 0) =
    // (0, 0, 1). A move down meets the front; a move up comes from behind and passes through.
    const NCollisionFeature upTriangle =
        NCollisionFeature::Triangle(Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    // Runs along x from 0 to 1 with its front towards -y. Only the ends bound it: the cases at z =
    // 5 and z = 500 hit alike.
    const NCollisionFeature wall = NCollisionFeature::Wall(Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f));
    const NCollisionFeature post =
        NCollisionFeature::Cylinder(Vec3(0.0f, 0.0f, -1.0f), Vec3(0.0f, 0.0f, 1.0f), 0.5f);
    // This copy and the next keep the sphere's shape and change only the kind. The same move hits
    // the real sphere, so a miss shows that the kind decides.
    NCollisionFeature inert = unitSphere;
    inert.mKind = kFeatureInert;
    NCollisionFeature unknown = unitSphere;
    unknown.mKind = 9;

    // The flat cases share one sum: a move of length 2 starts 1 away from the surface, so the
    // fraction is (1 - 0.015) / 2 = 0.4925 and the point stops 0.015 in front.
    const FeatureCase cases[] = {
        // (3 - 1 - 0.015) / 6: the raw contact at 1/3 pulled back by the skin.
        {"sphere head on", unitSphere, Vec3(-3, 0, 0), Vec3(3, 0, 0), true, 0.3308333f, Vec3(-1.015f, 0, 0),
         Vec3(-1, 0, 0)},
        {"sphere out of reach", unitSphere, Vec3(-3, 0, 0), Vec3(-2, 0, 0), false, 0, {}, {}},
        {"sphere from inside", unitSphere, Vec3(0, 0, 0), Vec3(3, 0, 0), false, 0, {}, {}},
        {"sphere zero-length move", unitSphere, Vec3(-3, 0, 0), Vec3(-3, 0, 0), false, 0, {}, {}},
        // Touching the top, the normal perpendicular to the move: no contact.
        {"sphere grazed", unitSphere, Vec3(-3, 0, 1), Vec3(3, 0, 1), false, 0, {}, {}},
        // The contact is the centre itself: no normal, so no skin to keep.
        {"sphere of radius 0", NCollisionFeature::Sphere(Vec3(), 0.0f), Vec3(-3, 0, 0), Vec3(3, 0, 0), true, 0.5f,
         Vec3(0, 0, 0), Vec3(0, 0, 0)},
        {"triangle from the front", upTriangle, Vec3(0.2f, 0.2f, 1), Vec3(0.2f, 0.2f, -1), true, 0.4925f,
         Vec3(0.2f, 0.2f, 0.015f), Vec3(0, 0, 1)},
        {"triangle from behind", upTriangle, Vec3(0.2f, 0.2f, -1), Vec3(0.2f, 0.2f, 1), false, 0, {}, {}},
        {"triangle missed beside", upTriangle, Vec3(2, 2, 1), Vec3(2, 2, -1), false, 0, {}, {}},
        {"triangle on its edge", upTriangle, Vec3(0.5f, 0.5f, 1), Vec3(0.5f, 0.5f, -1), true, 0.4925f,
         Vec3(0.5f, 0.5f, 0.015f), Vec3(0, 0, 1)},
        {"triangle of zero area",
         NCollisionFeature::Triangle(Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(2, 2, 0)), Vec3(0.5f, 0.5f, 1),
         Vec3(0.5f, 0.5f, -1), false, 0, {}, {}},
        {"wall from the front", wall, Vec3(0.5f, -1, 5), Vec3(0.5f, 1, 5), true, 0.4925f, Vec3(0.5f, -0.015f, 5),
         Vec3(0, -1, 0)},
        {"wall high up", wall, Vec3(0.5f, -1, 500), Vec3(0.5f, 1, 500), true, 0.4925f,
         Vec3(0.5f, -0.015f, 500), Vec3(0, -1, 0)},
        {"wall from behind", wall, Vec3(0.5f, 1, 5), Vec3(0.5f, -1, 5), false, 0, {}, {}},
        {"wall beyond its end", wall, Vec3(3, -1, 0), Vec3(3, 1, 0), false, 0, {}, {}},
        {"wall of zero length", NCollisionFeature::Wall(Vec3(1, 0, 0), Vec3(1, 0, 0)), Vec3(1, -1, 0),
         Vec3(1, 1, 0), false, 0, {}, {}},
        // (3 - 0.5 - 0.015) / 6
        {"cylinder side", post, Vec3(-3, 0, 0), Vec3(3, 0, 0), true, 0.4141667f, Vec3(-0.515f, 0, 0),
         Vec3(-1, 0, 0)},
        {"cylinder along its axis", post, Vec3(0.2f, 0, -5), Vec3(0.2f, 0, 5), false, 0, {}, {}},
        {"cylinder grazed", post, Vec3(-3, 0.5f, 0), Vec3(3, 0.5f, 0), false, 0, {}, {}},
        {"cylinder beyond its end plane", post, Vec3(-3, 0, 2), Vec3(3, 0, 2), false, 0, {}, {}},
        {"cylinder with no axis", NCollisionFeature::Cylinder(Vec3(), Vec3(), 0.5f), Vec3(-3, 0, 0),
         Vec3(3, 0, 0), false, 0, {}, {}},
        {"inert kind", inert, Vec3(-3, 0, 0), Vec3(3, 0, 0), false, 0, {}, {}},
        {"unknown kind", unknown, Vec3(-3, 0, 0), Vec3(3, 0, 0), false, 0, {}, {}},
        {"not a number", unitSphere, Vec3(kNaN, 0, 0), Vec3(3, 0, 0), false, 0, {}, {}},
    };
    for (const FeatureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NCollisionHit hit;
        ASSERT_EQ(SweepFeature(c.feature, c.start, c.end, hit), c.hits);
        if (!c.hits)
            continue;
        EXPECT_NEAR(hit.mFraction, c.fraction, 1e-5f);
        ExpectNear3(hit.mPosition, c.position, 1e-5f);
        ExpectNear3(hit.mNormal, c.normal, 1e-5f);
        // The sweep is given a bare feature with no primitive around it, so the hit must name
        // none.
        EXPECT_TRUE(hit.mPrimitive.IsNull());
    }
}

TEST_F(ShapeTestsTest, ClampToSkinPullsBackOnlyAcrossThePlane)
{
    struct Case
    {
        const char* name;
        Vec3 start;
        Vec3 end;
        float fraction;
        float skin;
        float clamped;
        // False is expected only where the fraction stays beyond the end of the move, at 1.5.
        bool result;
    };
    // With start -1, end 1 and skin 0.1 the limit is 1.1 / 2 = 0.55: a fraction of 0.5 stays and
    // 0.6 is cut to 0.55. From 1 to 3 it is -0.9 / 2 = -0.45, which is raised to 0. Along the
    // plane the divisor is 0, so the fraction has to stay as it was.
    const Case cases[] = {
        // The plane x = 0 with normal (1, 0, 0); limit = (0 + skin - start.x) / (end.x - start.x).
        {"limit beyond the fraction", Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.5f, 0.1f, 0.5f, true},
        {"limit before the fraction", Vec3(-1, 0, 0), Vec3(1, 0, 0), 0.6f, 0.1f, 0.55f, true},
        {"limit behind the start", Vec3(1, 0, 0), Vec3(3, 0, 0), 0.5f, 0.1f, 0.0f, true},
        {"segment along the plane", Vec3(0, -1, 0), Vec3(0, 1, 0), 0.7f, 0.1f, 0.7f, true},
        {"fraction past the end", Vec3(0, -1, 0), Vec3(0, 1, 0), 1.5f, 0.1f, 1.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // ClampToSkin changes the fraction in place, so each case works on a copy.
        float fraction = c.fraction;
        // The end comes before the fraction and the start after it; swapping the two vectors would
        // still compile.
        EXPECT_EQ(ClampToSkin(Vec3(1, 0, 0), Vec3(), c.end, fraction, c.start, c.skin), c.result);
        EXPECT_NEAR(fraction, c.clamped, 1e-6f);
    }
}

TEST_F(ShapeTestsTest, SkinFollowsTheManagersMargin)
{
    // With the normal towards -x, the raw contact at x = -1 moves out by the new margin to -1.1.
    NCollisionMgr::GetInstance()->SetSkinMargin(0.1f);
    NCollisionHit hit;
    ASSERT_TRUE(SweepFeature(NCollisionFeature::Sphere(Vec3(), 1.0f), Vec3(-3, 0, 0), Vec3(3, 0, 0), hit));
    ExpectNear3(hit.mPosition, Vec3(-1.1f, 0, 0), 1e-5f);
}
} // namespace
