/*
 * Pins down what sweeping a primitive through candidates, skipping candidates and listing overlaps
 * return. A sweep fills the hit list with the contacts in the order met and ends it with a record
 * that holds the final position, so tests read the first entries for contacts and the last for
 * where the mover stands. Most expected positions are worked out by hand from the shapes' sizes
 * and a skin of 0.015 that the mover keeps from a surface. Callbacks, hooks and the slide blend
 * are globals or fixture state, which tests set before they sweep.
 */
#include "physics/CollisionQueries.h"

#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "physics/NCollisionComponent.h"
#include "tests/physics/CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace
{
class CollisionQueriesTest : public CollisionFixture
{
protected:
    // A blocking floor mesh in collision group 2, as the game's table.
    void SetUpFloor(float half = 10.0f)
    {
        mFloor = std::make_unique<NCollisionTriMesh>();
        mFloor->SetTransformSource(&mFloorSource);
        BuildFloor(*mFloor, half);
        mFloor->TransformVertices();
        // Sweeps against this floor must pass a mask with bit 2; GroupMaskFiltersCandidates uses
        // mask 1 to miss it.
        mFloor->SetGroupMask(2);
        MakeBlocker(*mFloor);
    }

    // Declared before the mesh so that it is destroyed after it, as the mesh keeps a pointer to
    // it.
    TestTransformSource mFloorSource;
    std::unique_ptr<NCollisionTriMesh> mFloor;
};

TEST_F(CollisionQueriesTest, SweepWithNothingInReachEndsAtTheTarget)
{
    auto ball = MakeSphere(0.5f);
    NArray<NCollisionHit> hits;
    EXPECT_TRUE(SweepPrimitive(ball.get(), Vec3(0, 0, 2), Vec3(3, 4, 5), All(), hits, 0, 0xFFFFFFFF));
    // A clear move still leaves one record, the final position with a null primitive.
    ASSERT_EQ(hits.GetCount(), 1u);
    EXPECT_EQ(hits[0].mPosition, Vec3(3, 4, 5));
    EXPECT_TRUE(hits[0].mPrimitive.IsNull());
}

TEST_F(CollisionQueriesTest, SphereDroppedOnTheFloorRestsOneRadiusAndTheSkinAbove)
{
    SetUpFloor();
    struct Case
    {
        const char* name;
        int32_t response;
        Vec3 from;
        Vec3 to;
        // Expected position of hits[0], where the mover meets the floor; final below is that of
        // hits[1], after the response has used up the rest of the move.
        Vec3 contact;
        Vec3 final;
        bool capsule = false; // radius 0.5 and half height 1 in place of the sphere
    };
    // The sphere rests at 0.5 + 0.015 = 0.515. Falling from 2 to 0 it gets there after 1.485 of 2
    // units, at fraction 0.7425. A bounce adds the unused 0.515 upwards and ends at 1.03. The
    // capsule adds its half height of 1, so it rests at 1.515 and bounces to 3.03.
    const Case cases[] = {
        // Straight onto the shared diagonal of the floor's two triangles.
        {"slide", kResponseSlide, Vec3(0, 0, 2), Vec3(0, 0, 0), Vec3(0, 0, 0.515f), Vec3(0, 0, 0.515f)},
        {"stop", kResponseStop, Vec3(0, 0, 2), Vec3(0, 0, 0), Vec3(0, 0, 0.515f), Vec3(0, 0, 0.515f)},
        // The rest of the move (0.515 down) mirrored upwards.
        {"bounce", kResponseBounce, Vec3(0, 0, 2), Vec3(0, 0, 0), Vec3(0, 0, 0.515f), Vec3(0, 0, 1.03f)},
        // Contact at fraction 0.7425; the horizontal rest 0.2575 is kept.
        {"diagonal slide", kResponseSlide, Vec3(0, 0, 2), Vec3(1, 0, 0), Vec3(0.7425f, 0, 0.515f),
         Vec3(1, 0, 0.515f)},
        {"diagonal roll slides", kResponseRoll, Vec3(0, 0, 2), Vec3(1, 0, 0), Vec3(0.7425f, 0, 0.515f),
         Vec3(1, 0, 0.515f)},
        {"diagonal redirect slides", kResponseRedirect, Vec3(0, 0, 2), Vec3(1, 0, 0), Vec3(0.7425f, 0, 0.515f),
         Vec3(1, 0, 0.515f)},
        {"diagonal stop", kResponseStop, Vec3(0, 0, 2), Vec3(1, 0, 0), Vec3(0.7425f, 0, 0.515f),
         Vec3(0.7425f, 0, 0.515f)},
        {"unknown response stops", 7, Vec3(0, 0, 2), Vec3(1, 0, 0), Vec3(0.7425f, 0, 0.515f),
         Vec3(0.7425f, 0, 0.515f)},
        {"off the diagonal", kResponseSlide, Vec3(3, -2, 2), Vec3(3, -2, 0), Vec3(3, -2, 0.515f),
         Vec3(3, -2, 0.515f)},
        // The floor raised by the half axis and the radius.
        {"capsule", kResponseSlide, Vec3(2, 1, 4), Vec3(2, 1, 0), Vec3(2, 1, 1.515f), Vec3(2, 1, 1.515f), true},
        {"capsule onto the diagonal", kResponseSlide, Vec3(0, 0, 4), Vec3(0, 0, 0), Vec3(0, 0, 1.515f),
         Vec3(0, 0, 1.515f), true},
        {"capsule bounce", kResponseBounce, Vec3(2, 1, 4), Vec3(2, 1, 0), Vec3(2, 1, 1.515f), Vec3(2, 1, 3.03f),
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestTransformSource ballSource(c.from);
        std::unique_ptr<NCollisionInstance> ball;
        if (c.capsule)
            ball = MakeCapsule(0.5f, 1.0f);
        else
            ball = MakeSphere(0.5f);
        ball->SetTransformSource(&ballSource);
        ball->SetDefaultResponse(c.response);
        NArray<NCollisionHit> hits;
        EXPECT_FALSE(SweepPrimitive(ball.get(), c.from, c.to, All(), hits, 0, 2));
        ASSERT_EQ(hits.GetCount(), 2u);
        EXPECT_EQ(hits[0].mPrimitive, mFloor->GetHandle());
        ExpectNear3(hits[0].mPosition, c.contact);
        ExpectNear3(hits[0].mNormal, Vec3(0, 0, 1));
        ExpectNear3(hits[0].mSurfaceNormal, Vec3(0, 0, 1));
        ExpectNear3(hits[1].mPosition, c.final);
        EXPECT_TRUE(hits[1].mPrimitive.IsNull());
        // The mover's transform source is given the contact to adjust before the response uses it.
        EXPECT_GE(ballSource.mAdjustCalls, 1);
    }
}

// Keeps the whole remaining length of a slide across the ground, as the
// physics component may ask of its own sweeps.
class FullSlideSource : public TestTransformSource
{
public:
    void GetSlideBlend(float& horizontal, float& /*vertical*/, const NCollisionHit& /*hit*/, int32_t flag) override
    {
        // The vertical blend is left as the caller passed it.
        horizontal = 1.0f;
        mFlag = flag;
    }
    // Starts at a value the test does not expect, so reading 0 afterwards proves that the source
    // was asked.
    int32_t mFlag = -1;
};

TEST_F(CollisionQueriesTest, SlideBlendsKeepPartOfTheRemainingLength)
{
    SetUpFloor();
    // (0, 0, 2) -> (1, 0, 0) meets the floor at fraction 0.7425; the rest
    // (0.2575, 0, -0.515) projects to 0.2575 across the floor and is
    // 0.2575 * sqrt(5) = 0.5757875 long.
    struct Case
    {
        const char* name;
        float blend;
        bool sourceDecides;
        float finalX;
    };
    // The contact is at x 0.7425. Blend 0 adds the projected 0.2575 and gives 1.0, blend 1 adds
    // the full 0.5757875 and gives 1.3182875, and blend 0.5 adds the mean of the two, 0.4166438.
    const Case cases[] = {
        {"plain projection", 0.0f, false, 1.0f},
        {"half way", 0.5f, false, 1.1591438f},
        {"whole length", 1.0f, false, 1.3182875f},
        {"the mover's source decides", 0.0f, true, 1.3182875f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // In the last case the global says 0 while the source says 1, so the longer slide shows
        // that the source wins. It also leaves the global at 0 when the loop ends.
        gSlideBlendHorizontal = c.blend;
        FullSlideSource full;
        TestTransformSource plain;
        auto ball = MakeSphere(0.5f);
        ball->SetTransformSource(c.sourceDecides ? &full : &plain);
        NArray<NCollisionHit> hits;
        SweepPrimitive(ball.get(), Vec3(0, 0, 2), Vec3(1, 0, 0), All(), hits, 0, 2);
        ASSERT_EQ(hits.GetCount(), 2u);
        ExpectNear3(hits[1].mPosition, Vec3(c.finalX, 0, 0.515f));
        if (c.sourceDecides)
        {
            EXPECT_EQ(full.mFlag, 0);
        }
    }
}

TEST_F(CollisionQueriesTest, PositionsComeBackAsOwnerPositions)
{
    SetUpFloor();
    auto ball = MakeSphere(0.5f);
    ball->SetOffset(Vec3(0, 0, 0.5f));
    NArray<NCollisionHit> hits;
    SweepPrimitive(ball.get(), Vec3(0, 0, 2), Vec3(0, 0, -1), All(), hits, 0, 2);
    ASSERT_EQ(hits.GetCount(), 2u);
    // The sphere's centre sits 0.5 above its owner. The centre stops at 0.515, so the owner's
    // position comes back as 0.015.
    ExpectNear3(hits[0].mPosition, Vec3(0, 0, 0.015f));
    ExpectNear3(hits[1].mPosition, Vec3(0, 0, 0.015f));
}

TEST_F(CollisionQueriesTest, SphereCandidatesStandAtTheirOffset)
{
    TestTransformSource at;
    auto raised = MakeSphere(1.0f);
    raised->SetTransformSource(&at);
    raised->SetOffset(Vec3(0, 0, 5));
    MakeBlocker(*raised);
    auto ball = MakeSphere(0.5f);
    NArray<NCollisionHit> hits;
    // The path runs at height 5 while the candidate's source is at the origin. If the offset were
    // ignored, the ball would pass far above it. Contact comes at 1 + 0.5 + 0.015 = 1.515 before
    // the centre.
    EXPECT_FALSE(SweepPrimitive(ball.get(), Vec3(-5, 0, 5), Vec3(5, 0, 5), All(), hits, 0, 1));
    ASSERT_EQ(hits.GetCount(), 2u);
    ExpectNear3(hits[0].mPosition, Vec3(-1.515f, 0, 5));
}

// Turns every contact's response normal straight up, as the physics
// component does with steep slopes it wants to treat as ground.
class UprightSource : public TestTransformSource
{
public:
    void AdjustHit(NCollisionHit& hit) override { hit.mNormal = Vec3(0, 0, 1); }
};

NHashedString gIce;

bool Icy(NEntity*, NHashedString& surface)
{
    // The replacement goes out through the reference, and returning true says that there is one.
    surface = gIce;
    return true;
}

TEST_F(CollisionQueriesTest, MoverSeesAdjustedNormalsAndItsOwnSurfaces)
{
    gIce = NHashedString::FromText("Ice");
    mContactHooks.overrideSurface = &Icy;
    // The plane z = x / 4 + y / 3.
    TestTransformSource here;
    NCollisionTriMesh ramp;
    ramp.SetTransformSource(&here);
    // Both triangles share the edge from vertex 0 to vertex 2 and lie in the same plane, so the
    // surface normal is the same wherever the point lands.
    BuildMesh(ramp, {Vec3(0, 0, 0), Vec3(4, 0, 1), Vec3(4, 3, 2), Vec3(0, 3, 1)}, {0, 1, 2, 0, 2, 3});
    MakeBlocker(ramp);
    NEntity entity;
    UprightSource source;
    // The surface hook takes an entity, and the point has one through its source's owner.
    source.mOwner = &entity;
    NCollisionPoint point;
    point.SetTransformSource(&source);

    NArray<NCollisionHit> hits;
    SweepPrimitive(&point, Vec3(2, 1.5f, 3), Vec3(2, 1.5f, 0), All(), hits, 0, 1);
    ASSERT_EQ(hits.GetCount(), 2u);
    ExpectNear3(hits[0].mNormal, Vec3(0, 0, 1));
    // The plane's normal is (-1/4, -1/3, 1) divided by its length 1.08333. The adjusted normal
    // replaces mNormal alone, and the geometric one stays readable here.
    ExpectNear3(hits[0].mSurfaceNormal, Vec3(-0.2307692f, -0.3076923f, 0.9230769f));
    EXPECT_EQ(hits[0].mFeature.mSurface, gIce);
    EXPECT_EQ(hits[0].mFeature.mKind, kFeatureTriangle);
    // Straight down against an upright normal leaves nothing to slide.
    ExpectNear3(hits[1].mPosition, hits[0].mPosition);

    // Responding to the surface normal slides the rest down the slope.
    SweepPrimitive(&point, Vec3(2, 1.5f, 3), Vec3(2, 1.5f, 0), All(), hits, kQuerySurfaceNormal, 1);
    ASSERT_EQ(hits.GetCount(), 2u);
    // The ramp rises with x, so a slide downhill lowers both x and z. The hit count of 2 shows
    // that a sweep replaces the contents of the list it is given.
    EXPECT_LT(hits[1].mPosition.x, hits[0].mPosition.x);
    EXPECT_LT(hits[1].mPosition.z, hits[0].mPosition.z);
}

TEST_F(CollisionQueriesTest, GroupMaskFiltersCandidates)
{
    SetUpFloor();
    auto ball = MakeSphere(0.5f);
    NArray<NCollisionHit> hits;
    // Three ways for a candidate to drop out: no group bit in common with the mask, being
    // disabled, and having no transform source. Each must let the ball through to the target.
    EXPECT_TRUE(SweepPrimitive(ball.get(), Vec3(0, 0, 2), Vec3(0, 0, 0), All(), hits, 0, 1));
    ASSERT_EQ(hits.GetCount(), 1u);
    EXPECT_EQ(hits[0].mPosition, Vec3(0, 0, 0));

    mFloor->SetEnabled(false);
    EXPECT_TRUE(SweepPrimitive(ball.get(), Vec3(0, 0, 2), Vec3(0, 0, 0), All(), hits, 0, 2));
    mFloor->SetEnabled(true);
    // The floor is enabled again first, so the missing source alone is what excludes it here.
    mFloor->SetTransformSource(nullptr);
    EXPECT_TRUE(SweepPrimitive(ball.get(), Vec3(0, 0, 2), Vec3(0, 0, 0), All(), hits, 0, 2));
}

struct BoxCase
{
    const char* name;
    bool capsule;
    Vec3 boxAt;
    Vec3 from;
    Vec3 to;
    // Share of the move done at contact. All these moves are 10 long, so a capsule stopping at x
    // -1.515 after starting at -5 has gone 3.485, or 0.3485.
    float fraction;
    Vec3 contact;
};

TEST_F(CollisionQueriesTest, MoversMeetBoxesAtTheirGrownFaces)
{
    // The contact is the box centre minus or plus 1.515 for the capsule (half size 1, radius 0.5,
    // skin 0.015) and 1.015 for the point. The moved box at 0.3 gives -1.215 from one side and
    // 1.815 from the other.
    const BoxCase cases[] = {
        // Face pushed out by the radius to x -1.5, the skin short of it.
        {"capsule", true, Vec3(), Vec3(-5, 0.2f, 0.3f), Vec3(5, 0.2f, 0.3f), 0.3485f, Vec3(-1.515f, 0.2f, 0.3f)},
        {"point against the walls", false, Vec3(), Vec3(-5, 0, 0), Vec3(5, 0, 0), 0.3985f, Vec3(-1.015f, 0, 0)},
        // Exactly along the diagonal that splits the face into two triangles.
        {"capsule on the face diagonal", true, Vec3(), Vec3(-5, 0, 0), Vec3(5, 0, 0), 0.3485f,
         Vec3(-1.515f, 0, 0)},
        {"capsule on the diagonal of a moved box", true, Vec3(0.3f, 0.7f, 0.1f), Vec3(-4.7f, 0.7f, 0.1f),
         Vec3(5.3f, 0.7f, 0.1f), 0.3485f, Vec3(-1.215f, 0.7f, 0.1f)},
        {"capsule on the diagonal far from the origin", true, Vec3(1000.1f, -350.7f, 12.3f),
         Vec3(995.1f, -350.7f, 12.3f), Vec3(1005.1f, -350.7f, 12.3f), 0.3485f, Vec3(998.585f, -350.7f, 12.3f)},
        {"capsule on the diagonal from the other side", true, Vec3(0.3f, 0.7f, 0.1f), Vec3(5.3f, 0.7f, 0.1f),
         Vec3(-4.7f, 0.7f, 0.1f), 0.3485f, Vec3(1.815f, 0.7f, 0.1f)},
    };
    for (const BoxCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestTransformSource boxSource(c.boxAt);
        auto box = MakeBlockingBox(boxSource, Vec3(1, 1, 1));
        std::unique_ptr<NCollisionInstance> mover;
        if (c.capsule)
            mover = MakeCapsule(0.5f, 1.0f);
        else
            mover = std::make_unique<NCollisionPoint>();
        NArray<NCollisionHit> hits;
        EXPECT_FALSE(SweepPrimitive(mover.get(), c.from, c.to, All(), hits, 0, 1));
        ASSERT_EQ(hits.GetCount(), 2u);
        EXPECT_NEAR(hits[0].mFraction, c.fraction, 1e-4f);
        // The tolerance is wider than in most tests because one case sits at x 1000, where
        // neighbouring floats are already about 6e-5 apart.
        ExpectNear3(hits[0].mPosition, c.contact, 2e-3f);
        // The last case comes from the positive side, so the normal's sign differs between cases
        // and its size alone is compared.
        EXPECT_NEAR(std::fabs(hits[0].mNormal.x), 1.0f, 1e-5f);
    }
}

TEST_F(CollisionQueriesTest, BoxMoverMeetsAPointAtWallsAboutThePoint)
{
    TestTransformSource postAt;
    NCollisionPoint post;
    post.SetTransformSource(&postAt);
    MakeBlocker(post);
    TestTransformSource boxAt(Vec3(-5, 0, 0));
    auto box = MakeBox(Vec3(1, 1, 1));
    box->SetTransformSource(&boxAt);
    NArray<NCollisionHit> hits;
    // The roles of the box test above are swapped: the mover has the extent and the candidate
    // none. The distance is the same, 1 + 0.015, and a head-on contact leaves nothing to slide.
    EXPECT_FALSE(SweepPrimitive(box.get(), Vec3(-5, 0, 0), Vec3(5, 0, 0), All(), hits, 0, 1));
    ASSERT_EQ(hits.GetCount(), 2u);
    EXPECT_EQ(hits[0].mPrimitive, post.GetHandle());
    ExpectNear3(hits[0].mPosition, Vec3(-1.015f, 0, 0));
    ExpectNear3(hits[1].mPosition, Vec3(-1.015f, 0, 0));
}

TEST_F(CollisionQueriesTest, SweepOntoTheSharedDiagonalOfATiltedMeshStillHits)
{
    // The plane z = x / 4 + y / 3 split along (0, 0, 0) - (4, 3, 2). Nothing
    // but the two triangles stands in a point's way; these spots along the
    // diagonal round to a hair outside both of them.
    TestTransformSource here;
    NCollisionTriMesh ramp;
    ramp.SetTransformSource(&here);
    BuildMesh(ramp, {Vec3(0, 0, 0), Vec3(4, 0, 1), Vec3(4, 3, 2), Vec3(0, 3, 1)}, {0, 1, 2, 0, 2, 3});
    MakeBlocker(ramp);
    NCollisionPoint point;
    // Stopping makes the final position equal the contact, so hits[1] can be compared directly.
    point.SetDefaultResponse(kResponseStop);
    for (float along : {0.16f, 0.25f, 0.72f, 0.75f, 0.81f})
    {
        SCOPED_TRACE(along);
        const Vec3 spot = Vec3(4, 3, 2) * along;
        NArray<NCollisionHit> hits;
        // The move runs from 5 above the spot to 5 below it. If neither triangle claimed the
        // point, it would fall through and the sweep would return true.
        EXPECT_FALSE(SweepPrimitive(&point, spot + Vec3(0, 0, 5), spot - Vec3(0, 0, 5), All(), hits, 0, 1));
        ASSERT_EQ(hits.GetCount(), 2u);
        EXPECT_EQ(hits[0].mPrimitive, ramp.GetHandle());
        // The skin measured along the normal (-1/4, -1/3, 1) / 1.0833: 0.01625 straight up.
        ExpectNear3(hits[1].mPosition, spot + Vec3(0, 0, 0.01625f), 1e-4f);
    }
}

TEST_F(CollisionQueriesTest, FifthBlockingContactEndsTheMove)
{
    // A point bouncing between two walls 3 apart would meet them some thirty times.
    TestTransformSource left(Vec3(-2, 0, 0));
    TestTransformSource right(Vec3(2, 0, 0));
    auto a = MakeBlockingBox(left, Vec3(0.5f, 5, 5));
    // The facing sides are at x -1.5 and 1.5. With the skin the point turns at -1.485 and 1.485,
    // so each crossing uses up 2.97 of the 100 units.
    auto b = MakeBlockingBox(right, Vec3(0.5f, 5, 5));
    NCollisionPoint point;
    point.SetDefaultResponse(kResponseBounce);
    NArray<NCollisionHit> hits;
    EXPECT_FALSE(SweepPrimitive(&point, Vec3(0, 0, 0), Vec3(100, 0, 0), All(), hits, 0, 1));
    // Five contacts and the final record. The point sets off towards the right wall, so the even
    // contacts belong to b and the odd ones to a.
    ASSERT_EQ(hits.GetCount(), 6u);
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(hits[i].mPrimitive, (i % 2 == 0 ? b : a)->GetHandle()) << i;
    // The remaining length is dropped: the move ends exactly at the fifth contact, which is on the
    // right wall.
    EXPECT_EQ(hits[5].mPosition, hits[4].mPosition);
    EXPECT_NEAR(hits[4].mPosition.x, 1.485f, 1e-4f);
}

TEST_F(CollisionQueriesTest, StopFlagEndsTheMoveAtTheFirstBlocker)
{
    SetUpFloor();
    // Each of these responses would carry the ball on after a contact. The flag overrides them
    // all.
    for (int32_t response : {kResponseSlide, kResponseBounce, kResponseRedirect})
    {
        auto ball = MakeSphere(0.5f);
        ball->SetDefaultResponse(response);
        NArray<NCollisionHit> hits;
        EXPECT_FALSE(SweepPrimitive(ball.get(), Vec3(0, 0, 2), Vec3(1, 0, 0), All(), hits, kQueryStopAtBlocker, 2));
        ASSERT_EQ(hits.GetCount(), 2u) << response;
        ExpectNear3(hits[1].mPosition, hits[0].mPosition);
    }
}

TEST_F(CollisionQueriesTest, TouchOnlyPrimitiveIsReportedOnceAndPassedThrough)
{
    // Two stacked floors in one mesh: the point crosses both triangles.
    TestTransformSource here;
    NCollisionTriMesh mesh;
    mesh.SetTransformSource(&here);
    BuildMesh(mesh,
              {Vec3(-1, -1, 1), Vec3(1, -1, 1), Vec3(0, 1, 1), Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(0, 1, 0)},
              {0, 1, 2, 3, 4, 5});
    MakeTouchOnly(mesh);
    NCollisionPoint point;
    NArray<NCollisionHit> hits;
    // Returns false although nothing stopped the point: touching a primitive is enough for the
    // move not to count as clear.
    EXPECT_FALSE(SweepPrimitive(&point, Vec3(0, 0, 2), Vec3(0, 0, -1), All(), hits, 0, 1));
    ASSERT_EQ(hits.GetCount(), 2u);
    EXPECT_EQ(hits[0].mPrimitive, mesh.GetHandle());
    // The contact kept is the first one, on the upper floor at 1 plus the skin. The lower triangle
    // belongs to the same primitive and adds no record.
    ExpectNear3(hits[0].mPosition, Vec3(0, 0, 1.015f));
    EXPECT_EQ(hits[1].mPosition, Vec3(0, 0, -1));
}

TEST_F(CollisionQueriesTest, PenetrateCarriesOnThroughTheSurface)
{
    SetUpFloor();
    auto ball = MakeSphere(0.5f);
    ball->SetDefaultResponse(kResponsePenetrate);
    NArray<NCollisionHit> hits;
    // The floor is a blocker here, but the mover's own response lets it through. The contact is
    // still recorded at the usual rest height, and the move ends exactly at its target below the
    // floor.
    EXPECT_FALSE(SweepPrimitive(ball.get(), Vec3(3, 3, 2), Vec3(3, 3, -2), All(), hits, 0, 2));
    ASSERT_EQ(hits.GetCount(), 2u);
    ExpectNear3(hits[0].mPosition, Vec3(3, 3, 0.515f));
    EXPECT_EQ(hits[1].mPosition, Vec3(3, 3, -2));
}

TEST_F(CollisionQueriesTest, SlideIntoACreaseRunsAlongIt)
{
    // Two walls meeting at a right angle; the point pushes into the corner.
    TestTransformSource westAt(Vec3(-1.5f, 0, 0));
    TestTransformSource southAt(Vec3(0, -1.5f, 0));
    // The walls are centred at -1.5 with half thickness 0.5, so their inner faces lie at x = -1
    // and y = -1.
    auto west = MakeBlockingBox(westAt, Vec3(0.5f, 10, 10));
    auto south = MakeBlockingBox(southAt, Vec3(10, 0.5f, 10));
    NCollisionPoint point;
    NArray<NCollisionHit> hits;
    EXPECT_FALSE(SweepPrimitive(&point, Vec3(0, 0, 0), Vec3(-3, -2, 1), All(), hits, 0, 1));
    // At least one contact with each wall, then the final record.
    ASSERT_GE(hits.GetCount(), 3u);
    const Vec3 last = hits[hits.GetCount() - 1].mPosition;
    // The point may come as near as the skin of 0.015; the extra 0.0001 is for rounding.
    EXPECT_GE(last.x, -1.0f - 0.0151f);
    EXPECT_GE(last.y, -1.0f - 0.0151f);
    // The upward part of the move runs parallel to both walls, so neither slide may take anything
    // from it.
    EXPECT_NEAR(last.z, 1.0f, 1e-4f);
}

TEST_F(CollisionQueriesTest, SlideIntoAValleyRunsAlongItsFloor)
{
    // Two 60-degree slopes meeting at x = 0 along the Y axis: their normals
    // face against each other, so the second slide follows the crease.
    const float h = 3.4641016f; // 2 * sqrt(3)
    TestTransformSource here;
    NCollisionTriMesh valley;
    valley.SetTransformSource(&here);
    // Each side rises 3.4641 over a width of 2, a slope of 60 degrees. The normals are (0.866, 0,
    // 0.5) and (-0.866, 0, 0.5), whose dot product is -0.5. Sliding along either slope alone would
    // push into the other one.
    BuildMesh(valley,
              {Vec3(-2, -10, h), Vec3(0, -10, 0), Vec3(0, 10, 0), Vec3(-2, 10, h), Vec3(0, -10, 0), Vec3(2, -10, h),
               Vec3(2, 10, h), Vec3(0, 10, 0)},
              {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7});
    MakeBlocker(valley);
    NCollisionPoint point;
    NArray<NCollisionHit> hits;
    EXPECT_FALSE(SweepPrimitive(&point, Vec3(1, 0, 5), Vec3(-1, 4, -5), All(), hits, 0, 1));
    // One contact for each slope and the final record. Projecting onto the planes in turn would
    // bounce between them and add more contacts.
    ASSERT_EQ(hits.GetCount(), 3u);
    const Vec3& second = hits[1].mPosition;
    const Vec3& last = hits[2].mPosition;
    // After the second contact the motion is along Y alone, the direction of the crease.
    EXPECT_NEAR(last.x, second.x, 1e-5f);
    EXPECT_NEAR(last.z, second.z, 1e-5f);
    EXPECT_GT(last.y, second.y);
    EXPECT_NEAR(last.x, 0.0f, 0.02f);
    EXPECT_GT(last.z, 0.0f);
    // A point kept 0.015 from both slopes at x = 0 stands at 0.015 / 0.5 = 0.03 above the crease.
    EXPECT_LT(last.z, 0.05f);
}

TEST_F(CollisionQueriesTest, DegenerateShapesAndMovesEndCleanly)
{
    SetUpFloor();
    NArray<NCollisionHit> hits;

    auto ball = MakeSphere(0.5f);
    // The ball already overlaps the floor here, yet a move of no length meets nothing and counts
    // as clear.
    EXPECT_TRUE(SweepPrimitive(ball.get(), Vec3(0, 0, 0.2f), Vec3(0, 0, 0.2f), All(), hits, 0, 2));
    ASSERT_EQ(hits.GetCount(), 1u);

    // A capsule without an axis segment is a sphere.
    auto flat = MakeCapsule(0.5f, 0.0f);
    EXPECT_FALSE(SweepPrimitive(flat.get(), Vec3(1, 2, 2), Vec3(1, 2, 0), All(), hits, 0, 2));
    ASSERT_EQ(hits.GetCount(), 2u);
    ExpectNear3(hits[1].mPosition, Vec3(1, 2, 0.515f));

    // Zero-area triangles and shapes of no size as candidates, movers of no
    // size, moves straight through the corners and axes where their features
    // shrink to points and lines.
    TestTransformSource here(Vec3(50, 50, 0));
    TestTransformSource corner(Vec3(51, 51, 0));
    NCollisionTriMesh sliver;
    sliver.SetTransformSource(&here);
    // The first triangle's corners lie on one line and the second uses vertex 1 twice, so neither
    // has an area or a usable normal. Vertex 1 is at (51, 51, 0) in the world, where the
    // candidates below stand too.
    BuildMesh(sliver, {Vec3(0, 0, 0), Vec3(1, 1, 0), Vec3(2, 2, 0), Vec3(1, 1, 0)}, {0, 1, 2, 1, 3, 1});
    MakeBlocker(sliver);
    const std::unique_ptr<NCollisionInstance> candidates[] = {MakeBox(Vec3()), MakeCapsule(0.0f, 0.0f),
                                                              MakeSphere(0.0f)};
    for (const auto& candidate : candidates)
    {
        candidate->SetTransformSource(&corner);
        MakeBlocker(*candidate);
    }
    const std::unique_ptr<NCollisionInstance> movers[] = {MakeSphere(0.0f),         MakeCapsule(0.0f, 0.0f),
                                                          MakeCapsule(0.5f, 0.0f),  MakeSphere(0.5f),
                                                          MakeBox(Vec3()),          std::make_unique<NCollisionPoint>()};
    for (const auto& mover : movers)
    {
        // Down through the corner, away along the sliver's line, back across it, and last a move
        // that ends where it starts.
        for (const Vec3& to : {Vec3(51, 51, -2), Vec3(53, 53, 0), Vec3(50, 50, 0), Vec3(51, 51, 2)})
        {
            SweepPrimitive(mover.get(), Vec3(51, 51, 2), to, All(), hits, 0, 1);
            ASSERT_GE(hits.GetCount(), 1u);
            // The most a sweep can record is the blocking contacts, one touch for each primitive
            // and the final position.
            ASSERT_LE(hits.GetCount(), uint32_t(kMaxBlockingContacts) + 1 + All().GetCount());
            const Vec3 last = hits[hits.GetCount() - 1].mPosition;
            EXPECT_TRUE(std::isfinite(last.x) && std::isfinite(last.y) && std::isfinite(last.z));
            // The answer is not checked; the call is there to run the overlap tests on shapes
            // without size.
            OverlapPrimitive(Vec3(51, 51, 0), hits, mover.get(), All(), 0, 1);
        }
    }

    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Mask 3 admits the floor as well as the shapes without size, so the single record comes from
    // the broken start and not from a lack of candidates.
    SweepPrimitive(ball.get(), Vec3(nan, 0, 2), Vec3(0, 0, 0), All(), hits, 0, 3);
    EXPECT_EQ(hits.GetCount(), 1u);
}

// A 32 x 32 floor about (base, base, 0) with a vertex at the base, every cell
// split along its rising diagonal, and a notch: the triangle (0, -16),
// (16, 0), (0, 0) is missing. Every vertex is a whole number away from the
// base, so it holds exactly even at 1e7.
void BuildGridFloor(NCollisionTriMesh& mesh)
{
    std::vector<Vec3> vertices;
    // Nine vertices row by row, so index y * 3 + x addresses them below and the base is index 4.
    for (int y = -1; y <= 1; ++y)
    {
        for (int x = -1; x <= 1; ++x)
            vertices.push_back(Vec3(16.0f * float(x), 16.0f * float(y), 0.0f));
    }
    std::vector<uint16_t> indices;
    for (uint16_t y = 0; y < 2; ++y)
    {
        for (uint16_t x = 0; x < 2; ++x)
        {
            // Lower left corner of the cell: a + 1 is to its right, a + 3 above it and a + 4
            // across the diagonal. The casts are needed because the sums are int and the braced
            // list must have one element type.
            const uint16_t a = uint16_t(y * 3 + x);
            for (uint16_t i : {a, uint16_t(a + 1), uint16_t(a + 4)})
                indices.push_back(i);
            // Cell (1, 0) has a = 1, so the skipped triangle would be vertices 1, 5 and 4: (0,
            // -16), (16, 0) and (0, 0). Seven triangles remain.
            if (x == 1 && y == 0)
                continue;
            for (uint16_t i : {a, uint16_t(a + 4), uint16_t(a + 3)})
                indices.push_back(i);
        }
    }
    BuildMesh(mesh, vertices, indices);
}

// Far from the origin a float holds fewer digits, and movers arrive with
// broken numbers: every case runs about the origin and at 1e3, 1e5 and 1e7.
// Positions are offsets from (base, base, 0); a miss stays a miss, a contact
// on a shared edge still stops the mover, a mover resting on the floor
// slides over its edges and vertices, and input that is not a number, or is
// infinite, moves nothing.
TEST_F(CollisionQueriesTest, SweepsNeitherSinkStickNorLieAtAnyDistanceFromTheOrigin)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    enum Mover
    {
        kPoint,
        kBall
    };
    struct Case
    {
        const char* name;
        Mover mover;
        Vec3 from;
        Vec3 to;
        bool clear;
        Vec3 final;         // offset from the base; ignored when the final position is from
        bool stays = false; // ends where it started
        float radius = 0.5f;
        Vec3 scale{1.0f, 1.0f, 1.0f};
        bool acrossAnywhere = false; // x and y only finite
    };
    // How far a miss is aimed from an edge: one unit, or two steps of the
    // coordinates where a unit is not representable.
    const auto missBy = [inf](float base) { return std::max(1.0f, 2.0f * (std::nextafter(base, inf) - base)); };
    const float bases[] = {0.0f, 1e3f, 1e5f, 1e7f};
    for (const float base : bases)
    {
        // At 1e7 neighbouring floats are 1 apart, so the miss becomes 2. At the smaller bases it
        // is 1.
        const float miss = missBy(base);
        // Crossing the diagonal from (2, 4, 2) to (4, 2, -2), the point stops at height 0.015
        // after 1.985 of 4 units, at fraction 0.49625. That gives x 2.9925 and y 3.0075. The
        // resting balls start inside the skin, at exactly one radius, and must still slide without
        // a contact.
        const Case cases[] = {
            // Inside the floor's box, within sqrt(1/2) x miss of the notch's diagonal.
            {"point into the notch", kPoint, Vec3(8, -8 + miss, 2), Vec3(8, -8 + miss, -2), true,
             Vec3(8, -8 + miss, -2)},
            {"point onto the notch's edge", kPoint, Vec3(8, -8, 2), Vec3(8, -8, -2), false, Vec3(8, -8, 0.015f)},
            {"point onto a shared diagonal", kPoint, Vec3(3, 3, 2), Vec3(3, 3, -2), false, Vec3(3, 3, 0.015f)},
            {"point across a shared diagonal", kPoint, Vec3(2, 4, 2), Vec3(4, 2, -2), false,
             Vec3(2.9925f, 3.0075f, 0.015f)},
            {"point onto the inner vertex", kPoint, Vec3(0, 0, 2), Vec3(0, 0, -2), false, Vec3(0, 0, 0.015f)},
            {"ball onto the inner vertex", kBall, Vec3(0, 0, 2), Vec3(0, 0, 0), false, Vec3(0, 0, 0.515f)},
            {"ball at rest across a diagonal", kBall, Vec3(-4, 1, 0.5f), Vec3(4, 1, 0.5f), true, Vec3(4, 1, 0.5f)},
            {"ball at rest over the inner vertex", kBall, Vec3(-4, 0, 0.5f), Vec3(4, 0, 0.5f), true,
             Vec3(4, 0, 0.5f)},
            {"ball at rest along a diagonal", kBall, Vec3(-4, -4, 0.5f), Vec3(4, 4, 0.5f), true, Vec3(4, 4, 0.5f)},
            {"ball just above the rest height", kBall, Vec3(-4, 0, 0.5000001f), Vec3(4, 0, 0.5000001f), true,
             Vec3(4, 0, 0.5000001f)},
            {"start not a number", kBall, Vec3(nan, 0, 2), Vec3(0, 0, 0), false, {}, true},
            {"target not a number", kBall, Vec3(1, 2, 2), Vec3(1, nan, 0), false, {}, true},
            {"infinite target", kBall, Vec3(1, 2, 2), Vec3(1, 2, -inf), false, {}, true},
            {"radius not a number", kBall, Vec3(1, 2, 2), Vec3(1, 2, 0), false, {}, true, nan},
            {"infinite radius", kBall, Vec3(1, 2, 2), Vec3(1, 2, 0), false, {}, true, inf},
            {"scale not a number", kBall, Vec3(1, 2, 2), Vec3(1, 2, 0), false, {}, true, 0.5f, Vec3(1, nan, 1)},
            {"infinite scale", kBall, Vec3(1, 2, 2), Vec3(1, 2, 0), false, {}, true, 0.5f, Vec3(inf, 1, 1)},
            {"absurd fall", kBall, Vec3(1, 2, 2), Vec3(1, 2, -1e30f), false, Vec3(1, 2, 0.515f)},
            {"absurd slanted fall", kBall, Vec3(1, 2, 2), Vec3(1, 2 + 1e30f, -1e30f), false, Vec3(1, 2, 0.515f),
             false, 0.5f, Vec3(1, 1, 1), true},
        };
        TestTransformSource floorAt(Vec3(base, base, 0));
        NCollisionTriMesh floor;
        floor.SetTransformSource(&floorAt);
        BuildGridFloor(floor);
        floor.TransformVertices();
        MakeBlocker(floor);
        const Vec3 origin(base, base, 0);
        // x and y carry the rounding of the base; z stays near 0.
        const float across = std::max(1e-3f, std::nextafter(base, inf) - base);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << " at " << base);
            TestTransformSource moverAt(origin + c.from);
            moverAt.mScale = c.scale;
            std::unique_ptr<NCollisionInstance> mover;
            if (c.mover == kBall)
                mover = MakeSphere(c.radius);
            else
                mover = std::make_unique<NCollisionPoint>();
            mover->SetTransformSource(&moverAt);
            // Points stop, so their final position is the contact itself. Balls slide, which the
            // resting cases need.
            mover->SetDefaultResponse(c.mover == kBall ? kResponseSlide : kResponseStop);
            NArray<NCollisionHit> hits;
            EXPECT_EQ(SweepPrimitive(mover.get(), origin + c.from, origin + c.to, All(), hits, 0, 1), c.clear);
            ASSERT_GE(hits.GetCount(), 1u);
            const Vec3 last = hits[hits.GetCount() - 1].mPosition;
            if (c.stays)
            {
                EXPECT_EQ(hits.GetCount(), 1u);
                const Vec3 start = origin + c.from;
                // Compares bytes, because a start that holds a NaN is not equal to itself with ==.
                EXPECT_TRUE(std::memcmp(&last, &start, sizeof(Vec3)) == 0)
                    << last.x << " " << last.y << " " << last.z;
                continue;
            }
            const Vec3 expected = origin + c.final;
            if (c.acrossAnywhere)
            {
                EXPECT_TRUE(std::isfinite(last.x) && std::isfinite(last.y));
            }
            else
            {
                EXPECT_NEAR(last.x, expected.x, across);
                EXPECT_NEAR(last.y, expected.y, across);
            }
            // Height is independent of the base, so its tolerance stays tight at every distance.
            EXPECT_NEAR(last.z, expected.z, 1e-4f);
            if (c.clear)
            {
                // A clear move has no contact record at all, not even a touch of the floor it
                // rests on.
                EXPECT_EQ(hits.GetCount(), 1u);
            }
        }
    }
}

int gFickleCalls = 0;

// Blocks when the sweep accepts the contact and not when the response step
// asks again: without a bound the sweep would meet the same contact forever.
bool FickleBlocksHit(NCollisionInterface*, NCollisionInterface*, const NCollisionHit*)
{
    // The even calls, starting with the first, answer yes and the odd ones no. The test sets the
    // counter to 0 so that the sweep gets the yes.
    return gFickleCalls++ % 2 == 0;
}

TEST_F(CollisionQueriesTest, CallbacksChangingTheirAnswersCannotKeepASweepGoing)
{
    gFickleCalls = 0;
    TestTransformSource here;
    auto post = MakeSphere(1.0f);
    post->SetTransformSource(&here);
    MakeBlocker(*post);
    post->GetBlocksHitQueries().Add(&FickleBlocksHit);
    auto ball = MakeSphere(0.5f);
    NArray<NCollisionHit> hits;
    // The expected count means the sweep gives up after All().GetCount() + kMaxBlockingContacts +
    // 1 passes, each leaving one record, and then adds the final one.
    SweepPrimitive(ball.get(), Vec3(-5, 0, 0), Vec3(5, 0, 0), All(), hits, 0, 1);
    // One record per pass at most, then the final one where the move stood.
    EXPECT_EQ(hits.GetCount(), All().GetCount() + kMaxBlockingContacts + 2);
    // A contact that the response step does not confirm never moves the ball, so it is still at
    // its start.
    EXPECT_EQ(hits[hits.GetCount() - 1].mPosition, Vec3(-5, 0, 0));
}

std::unique_ptr<NCollisionSphere> gVictim;

// A blocker query with a side effect: it deletes another primitive and
// declines to block.
bool DeleteVictim(NCollisionInterface*, NCollisionInterface*)
{
    // The query is a plain function without state, so the primitive it deletes has to be global.
    gVictim.reset();
    return false;
}

TEST_F(CollisionQueriesTest, ContactWithAPrimitiveDeletedMidSweepOnlyTouches)
{
    // The victim is met first; the nearer bystander's query then deletes it,
    // leaving the nearest contact with a stale handle.
    TestTransformSource victimAt(Vec3(0, 0, 0));
    TestTransformSource bystanderAt(Vec3(-2.5f, 0, 0));
    gVictim = MakeSphere(1.0f);
    gVictim->SetTransformSource(&victimAt);
    MakeBlocker(*gVictim);
    // Taken before the sweep, as the primitive no longer exists when the hits are compared.
    const NHandle victim = gVictim->GetHandle();
    auto bystander = MakeSphere(0.5f);
    bystander->SetTransformSource(&bystanderAt);
    // The ball would meet the bystander at -3.515, well before the victim at -1.515, so its query
    // is asked while the victim is the nearest contact so far. It declines, and the bystander
    // leaves no record.
    bystander->GetBlockerQueries().Add(&DeleteVictim);
    auto ball = MakeSphere(0.5f);
    NArray<NCollisionHit> hits;
    EXPECT_FALSE(SweepPrimitive(ball.get(), Vec3(-5, 0, 0), Vec3(5, 0, 0), All(), hits, 0, 1));
    EXPECT_EQ(gVictim, nullptr);
    ASSERT_EQ(hits.GetCount(), 2u);
    // The record keeps the stale handle. With nothing behind it to block, the ball runs on to its
    // target.
    EXPECT_EQ(hits[0].mPrimitive, victim);
    ExpectNear3(hits[0].mPosition, Vec3(-1.515f, 0, 0));
    EXPECT_EQ(hits[1].mPosition, Vec3(5, 0, 0));
}

// An entity without an entry has no such component, while an entry holding null is a component
// linked to nothing. The last check in the rider test depends on that difference.
std::map<NEntity*, NEntity*> gBases;
std::map<NEntity*, NEntity*> gAttachments;

// What a contact component reports: false when the entity has none.
bool LookUp(const std::map<NEntity*, NEntity*>& components, NEntity* entity, NEntity*& linked)
{
    // Looks up with find, since operator[] would add a null entry and turn a missing component
    // into an unlinked one.
    auto it = components.find(entity);
    if (it == components.end())
        return false;
    linked = it->second;
    return true;
}

bool RideOn(NEntity* entity, NEntity*& base)
{
    return LookUp(gBases, entity, base);
}

bool AttachedTo(NEntity* entity, NEntity*& target)
{
    return LookUp(gAttachments, entity, target);
}

TEST_F(CollisionQueriesTest, OwnersAndRidersDoNotStopEachOther)
{
    NEntity moverEntity;
    NEntity otherEntity;
    TestTransformSource moverSource(Vec3(), &moverEntity);
    TestTransformSource sameEntitySource(Vec3(3, 0, 0), &moverEntity);
    TestTransformSource otherSource(Vec3(3, 0, 0), &otherEntity);
    auto ball = MakeSphere(0.5f);
    ball->SetTransformSource(&moverSource);
    auto wall = MakeSphere(1.0f);
    MakeBlocker(*wall);
    // Wide enough in X and Y to contain the wall at x 3, so that the reach alone excludes nothing
    // until the checks that narrow it.
    const NCollisionBounds reach{Vec3(-10, -10, -10), Vec3(10, 10, 10)};
    NArray<NCollisionHit> none;

    wall->SetTransformSource(&moverSource);
    EXPECT_TRUE(SkipCandidate(none, wall.get(), ball.get(), reach, 0, 1)) << "same transform source";
    wall->SetTransformSource(&sameEntitySource);
    EXPECT_TRUE(SkipCandidate(none, wall.get(), ball.get(), reach, 0, 1)) << "same entity";
    wall->SetTransformSource(&otherSource);
    EXPECT_FALSE(SkipCandidate(none, wall.get(), ball.get(), reach, 0, 1));
    EXPECT_TRUE(SkipCandidate(none, ball.get(), ball.get(), reach, 0, 1)) << "itself";
    // The wall spans 2 to 4 in X and -1 to 1 in Y, so a reach starting at 5 misses it on both
    // axes.
    EXPECT_TRUE(SkipCandidate(none, wall.get(), ball.get(), {Vec3(5, 5, -10), Vec3(10, 10, 10)}, 0, 1))
        << "apart in X and Y";
    EXPECT_FALSE(SkipCandidate(none, wall.get(), ball.get(), {Vec3(-10, -10, 50), Vec3(10, 10, 60)}, 0, 1))
        << "height is not compared";

    // The maps are global and may hold entities of an earlier run.
    gBases.clear();
    gAttachments.clear();
    mContactHooks.getBase = &RideOn;
    mContactHooks.getAttachmentTarget = &AttachedTo;
    gBases[&moverEntity] = nullptr;
    gBases[&otherEntity] = &moverEntity;
    // The wall's owner stands on the mover, and that alone excludes it. The other direction,
    // tested next, also needs an attachment.
    EXPECT_TRUE(SkipCandidate(none, wall.get(), ball.get(), reach, 0, 1)) << "candidate rides on the mover";
    gBases[&otherEntity] = nullptr;
    gBases[&moverEntity] = &otherEntity;
    // The mover stands on the wall's owner, which must still be able to stop it as long as it is
    // not attached.
    EXPECT_FALSE(SkipCandidate(none, wall.get(), ball.get(), reach, 0, 1)) << "riding without attachment";
    gAttachments[&moverEntity] = &otherEntity;
    EXPECT_TRUE(SkipCandidate(none, wall.get(), ball.get(), reach, 0, 1)) << "riding and attached";
    gBases.erase(&otherEntity);
    // Still riding and attached, but the base has no entry of its own any more, and then the
    // exclusion does not apply.
    EXPECT_FALSE(SkipCandidate(none, wall.get(), ball.get(), reach, 0, 1)) << "base has no basing component";
}

TEST_F(CollisionQueriesTest, OverlapQueryListsTheCandidatesItTouches)
{
    NEntity withCollision;
    CreateComponent<NCollisionComponent>(&withCollision);
    NEntity plainEntity;
    // The probe of radius 0.25 at the origin reaches spheres of radius 1 up to 1.25 away: a and b
    // at 0.5 are inside, c at 9 is not.
    TestTransformSource componentOwned(Vec3(0.5f, 0, 0), &withCollision);
    TestTransformSource plainOwned(Vec3(-0.5f, 0, 0), &plainEntity);
    TestTransformSource far(Vec3(9, 0, 0), &plainEntity);
    auto a = MakeSphere(1.0f);
    auto b = MakeSphere(1.0f);
    auto c = MakeSphere(1.0f);
    a->SetTransformSource(&componentOwned);
    b->SetTransformSource(&plainOwned);
    c->SetTransformSource(&far);
    TestTransformSource probeSource;
    auto probe = MakeSphere(0.25f);
    probe->SetTransformSource(&probeSource);

    struct Case
    {
        const char* name;
        uint32_t flags;
        bool aBlocks;
        std::vector<NHandle> expected;
    };
    // With flags 5 a non-blocker is dropped when its entity has a collision component. b does not
    // block either but stays listed, because its entity has none.
    const Case cases[] = {
        {"all in reach", 0, false, {a->GetHandle(), b->GetHandle()}},
        {"blockers only drops the component's non-blocker", 5, false, {b->GetHandle()}},
        {"blockers only keeps the component's blocker", 5, true, {a->GetHandle(), b->GetHandle()}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Nothing undoes this within the loop, so the case that makes a block has to come last.
        if (k.aBlocks)
            MakeBlocker(*a);
        NArray<NCollisionHit> hits;
        // Unlike a sweep, which returns true for a clear path, an overlap returns true when it
        // found something.
        EXPECT_EQ(OverlapPrimitive(Vec3(), hits, probe.get(), All(), k.flags, 1), !k.expected.empty());
        ASSERT_EQ(hits.GetCount(), k.expected.size());
        for (uint32_t i = 0; i < hits.GetCount(); ++i)
            EXPECT_EQ(hits[i].mPrimitive, k.expected[i]);
    }
    NArray<NCollisionHit> hits;
    // No sphere is in group 2, so the same place gives an empty list.
    EXPECT_FALSE(OverlapPrimitive(Vec3(), hits, probe.get(), All(), 0, 2));
    EXPECT_EQ(hits.GetCount(), 0u);
}
} // namespace
