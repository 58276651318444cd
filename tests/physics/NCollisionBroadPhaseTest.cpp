#include "physics/NCollisionBroadPhase.h"

#include "entity/NEntity.h"
#include "physics/CollisionQueries.h"
#include "tests/physics/CollisionTestSupport.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{
// A transform source that announces its changes, as the spatial component does.
class AnnouncingSource : public TestTransformSource
{
public:
    using TestTransformSource::TestTransformSource;
    bool AnnouncesChanges() const override { return true; }
    void MoveTo(const Vec3& position)
    {
        mPosition = position;
        AnnounceChange();
    }
    void ScaleTo(const Vec3& scale)
    {
        mScale = scale;
        AnnounceChange();
    }
};

// Facing by entity: x of the mirror scale, +1 or -1. Flipped without any
// announcement, as a facing component turns.
std::map<NEntity*, float> gFacing;

bool MirrorOf(NEntity* entity, Vec3& scale)
{
    const auto it = gFacing.find(entity);
    if (it == gFacing.end())
        return false;
    scale = Vec3(it->second, 1.0f, 1.0f);
    return true;
}

bool SameBits(const Vec3& a, const Vec3& b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The two lists hold the same records, bit for bit.
void ExpectSameHits(const NArray<NCollisionHit>& near, const NArray<NCollisionHit>& all)
{
    ASSERT_EQ(near.GetCount(), all.GetCount());
    for (uint32_t i = 0; i < near.GetCount(); ++i)
    {
        SCOPED_TRACE(i);
        const NCollisionHit& a = near[i];
        const NCollisionHit& b = all[i];
        EXPECT_EQ(a.mPrimitive, b.mPrimitive);
        EXPECT_TRUE(SameBits(a.mPosition, b.mPosition));
        EXPECT_TRUE(SameBits(a.mNormal, b.mNormal));
        EXPECT_TRUE(SameBits(a.mSurfaceNormal, b.mSurfaceNormal));
        EXPECT_TRUE(SameBits(a.mFraction, b.mFraction));
        EXPECT_EQ(a.mFeature.mKind, b.mFeature.mKind);
        EXPECT_EQ(std::memcmp(a.mFeature.mGeometry, b.mFeature.mGeometry, sizeof(a.mFeature.mGeometry)), 0);
        EXPECT_EQ(a.mFeature.mSurface, b.mFeature.mSurface);
    }
}

// One randomly made world: bodies of every shape, blocking, touch-only or
// neither, some offset, some facing, some standing on sources that do not
// announce, some far too large for the grid, over a floor. A mixed world also
// has sensors and bodies of every size up to far beyond the coarsest cells,
// in no group, one or several, and changes their groups.
class RandomWorld
{
public:
    RandomWorld(uint32_t seed, float extent, bool mixed = false) : mRandom(seed), mExtent(extent), mMixed(mixed) {}

    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(mRandom); }
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(mRandom); }
    bool Chance(float p) { return Uniform(0.0f, 1.0f) < p; }
    Vec3 Somewhere() { return Vec3(Uniform(-mExtent, mExtent), Uniform(-mExtent, mExtent), Uniform(-1.0f, 4.0f)); }

    struct Body
    {
        std::unique_ptr<NEntity> owner;
        std::unique_ptr<AnnouncingSource> source;
        std::unique_ptr<NCollisionInstance> shape;
    };

    void AddBody()
    {
        Body body;
        body.owner = std::make_unique<NEntity>();
        body.source = std::make_unique<AnnouncingSource>(Somewhere(), body.owner.get());
        const float size = mMixed ? MixedSize() : Chance(0.05f) ? Uniform(20.0f, 60.0f) : Uniform(0.1f, 2.0f);
        switch (Pick(4))
        {
        case 0:
            body.shape = MakeSphere(size);
            break;
        case 1:
            body.shape = MakeCapsule(size, Uniform(0.0f, 2.0f));
            break;
        case 2:
            body.shape = MakeBox(Vec3(size, Uniform(0.1f, 2.0f), Uniform(0.1f, 2.0f)));
            break;
        default:
            body.shape = std::make_unique<NCollisionPoint>();
            break;
        }
        if (Chance(0.3f))
            body.shape->SetOffset(Vec3(Uniform(-2.0f, 2.0f), Uniform(-2.0f, 2.0f), Uniform(-1.0f, 1.0f)));
        if (Chance(0.3f))
            gFacing[body.owner.get()] = Chance(0.5f) ? 1.0f : -1.0f;
        const int role = Pick(3);
        if (role == 0)
            MakeBlocker(*body.shape);
        else if (role == 1)
            MakeTouchOnly(*body.shape);
        body.shape->SetGroupMask(mMixed ? kMixedGroups[Pick(kMixedGroupCount)] : Chance(0.8f) ? 1u : 3u);
        if (mMixed && Chance(0.2f))
            body.shape->SetEnabled(false);
        body.shape->SetResponse(Pick(6));
        // Some stand on a source the broad phase cannot follow.
        if (Chance(0.1f))
            body.shape->SetTransformSource(&mStill);
        else
            body.shape->SetTransformSource(body.source.get());
        mBodies.push_back(std::move(body));
    }

    // Moves, resizes, turns, switches and replaces bodies.
    void Stir()
    {
        for (int i = 0; i < 8 && !mBodies.empty(); ++i)
        {
            const size_t index = size_t(Pick(int(mBodies.size())));
            Body& body = mBodies[index];
            switch (Pick(mMixed ? 9 : 8))
            {
            case 0:
            case 1:
                body.source->MoveTo(body.source->mPosition + Vec3(Uniform(-3, 3), Uniform(-3, 3), Uniform(-1, 1)));
                break;
            case 2:
                body.source->MoveTo(Somewhere()); // a teleport
                break;
            case 3:
                body.shape->SetOffset(Vec3(Uniform(-2.0f, 2.0f), Uniform(-2.0f, 2.0f), 0.0f));
                break;
            case 4:
                if (auto* sphere = DynamicCast<NCollisionSphere>(body.shape.get()))
                    sphere->SetRadius(Uniform(0.1f, 3.0f));
                else
                    body.source->ScaleTo(Vec3(Uniform(0.5f, 2.0f), Uniform(0.5f, 2.0f), 1.0f));
                break;
            case 5:
                gFacing[body.owner.get()] = Chance(0.5f) ? 1.0f : -1.0f; // turns unannounced
                break;
            case 6:
                body.shape->SetEnabled(!body.shape->IsEnabled());
                break;
            case 8:
                body.shape->SetGroupMask(kMixedGroups[Pick(kMixedGroupCount)]);
                break;
            default:
                gFacing.erase(body.owner.get());
                body.shape.reset();
                mBodies.erase(mBodies.begin() + std::ptrdiff_t(index));
                AddBody();
                break;
            }
        }
    }

    // A sweep of a random body's shape from where it stands (or anywhere),
    // through the manager's list and through a copy of it, which every
    // primitive walks; then the same for an overlap query.
    void SweepBothWays()
    {
        Body& body = mBodies[size_t(Pick(int(mBodies.size())))];
        Vec3 from;
        body.source->GetPosition(from);
        if (Chance(0.2f))
            from = Somewhere();
        const float reach = Chance(0.1f) ? 80.0f : 4.0f;
        const Vec3 to = from + Vec3(Uniform(-reach, reach), Uniform(-reach, reach), Uniform(-reach, reach));
        const uint32_t flagChoices[] = {0, kQueryStopAtBlocker, kQuerySurfaceNormal, kQueryBlockersOnly, 5};
        const uint32_t maskChoices[] = {1, 2, 3, 0xFFFFFFFFu};
        const uint32_t flags = flagChoices[Pick(5)];
        const uint32_t mask = mMixed ? kMixedGroups[Pick(kMixedGroupCount)] : maskChoices[Pick(4)];

        NArray<NCollisionInterface*> everyPrimitive;
        for (NCollisionInterface* primitive : NCollisionMgr::GetInstance()->GetPrimitiveList())
            everyPrimitive.Add(primitive);
        NArray<NCollisionHit> near;
        NArray<NCollisionHit> all;
        EXPECT_EQ(SweepPrimitive(body.shape.get(), from, to, NCollisionMgr::GetInstance()->GetPrimitiveList(), near,
                                 flags, mask),
                  SweepPrimitive(body.shape.get(), from, to, everyPrimitive, all, flags, mask));
        ExpectSameHits(near, all);
        EXPECT_EQ(OverlapPrimitive(to, near, body.shape.get(), NCollisionMgr::GetInstance()->GetPrimitiveList(), flags,
                                   mask),
                  OverlapPrimitive(to, all, body.shape.get(), everyPrimitive, flags, mask));
        ExpectSameHits(near, all);
    }

    std::vector<Body> mBodies;

private:
    // Group masks of bodies and queries in a mixed world: none, one, several, all.
    static constexpr uint32_t kMixedGroups[] = {0, 1, 2, 4, 6, 0xFFFFFFFFu};
    static constexpr int kMixedGroupCount = 6;

    // Mostly small bodies, many sensors a few cells wide, some large ones up
    // to the coarsest cells and now and then one wider than any cell.
    float MixedSize()
    {
        const float kind = Uniform(0.0f, 1.0f);
        if (kind < 0.5f)
            return Uniform(0.1f, 2.0f);
        if (kind < 0.8f)
            return Uniform(4.0f, 12.0f);
        if (kind < 0.92f)
            return Uniform(20.0f, 60.0f);
        if (kind < 0.98f)
            return Uniform(150.0f, 3000.0f);
        return Uniform(1.0e5f, 2.0e5f);
    }

    std::mt19937 mRandom;
    float mExtent;
    bool mMixed;
    TestTransformSource mStill;
};
} // namespace

class NCollisionBroadPhaseTest : public CollisionFixture
{
protected:
    void SetUp() override
    {
        CollisionFixture::SetUp();
        gFacing.clear();
        mContactHooks.getMirrorScale = &MirrorOf;
    }
    void TearDown() override
    {
        gFacing.clear();
        CollisionFixture::TearDown();
    }

    struct WorldCase
    {
        uint32_t seed;
        int bodies;
        float extent; // bodies stand within +-extent in X and Y
    };

    // In each world, over a floor, 300 times: a change, then a sweep and an
    // overlap through the broad phase and through a walk of every primitive.
    void MatchWalksIn(const std::vector<WorldCase>& cases, bool mixed)
    {
        for (const WorldCase& c : cases)
        {
            SCOPED_TRACE(c.seed);
            AnnouncingSource floorAt(Vec3(0.0f, 0.0f, -1.0f));
            const std::vector<Vec3> corners = {Vec3(-500, -500, 0), Vec3(500, -500, 0), Vec3(500, 500, 0),
                                               Vec3(-500, 500, 0)};
            auto floor = MakeWorldMesh(floorAt, corners, {0, 1, 2, 0, 2, 3});
            floor->SetGroupMask(3);
            RandomWorld world(c.seed, c.extent, mixed);
            for (int i = 0; i < c.bodies; ++i)
                world.AddBody();
            for (int query = 0; query < 300; ++query)
            {
                SCOPED_TRACE(query);
                world.Stir();
                world.SweepBothWays();
                if (HasFatalFailure())
                    return;
            }
        }
    }
};

// Held-out cases: the sweeps and overlaps that the broad phase narrows give
// the same records, in the same order, bit for bit, as walking every
// primitive, while the world changes between queries.
TEST_F(NCollisionBroadPhaseTest, RandomisedQueriesMatchAWalkOfEveryPrimitive)
{
    MatchWalksIn({
                     {1, 40, 10.0f}, // crowded: most queries meet something
                     {2, 120, 30.0f},
                     {3, 60, 200.0f}, // sparse, far from the origin's cells
                     {4, 80, 3.0f},   // all in a few cells
                 },
                 false);
}

// Held-out cases: worlds that mix small bodies, sensors a few cells wide,
// large and huge shapes, in no group, one or several, some disabled, their
// groups and sizes changing between queries: sweeps (with every flag) and
// overlaps of every mask, none included, give the same records in the same
// order as walking every primitive.
TEST_F(NCollisionBroadPhaseTest, RandomMixedWorldsMatchAWalkOfEveryPrimitive)
{
    MatchWalksIn({
                     {11, 60, 10.0f}, // sensors reach across the whole crowd
                     {12, 150, 40.0f},
                     {13, 80, 400.0f}, // sparse: small and large ones apart
                     {14, 100, 2.0f},  // all in one cell
                 },
                 true);
}

// Bodies as the game's toys are: a ball in group 4 and two wide sensors that
// pass no filter, one in no group, one disabled, and among them wide sensors
// in group 8. A query is offered only what its filter and its box keep, in
// list order, whatever the crowd: no sensor is offered to every query.
TEST_F(NCollisionBroadPhaseTest, WideSensorsAreOfferedOnlyToQueriesThatMayMeetThem)
{
    std::vector<std::unique_ptr<AnnouncingSource>> sources;
    std::vector<std::unique_ptr<NCollisionSphere>> shapes;
    auto add = [&](AnnouncingSource* at, float radius, uint32_t groups, bool enabled) {
        shapes.push_back(MakeSphere(radius));
        shapes.back()->SetGroupMask(groups);
        shapes.back()->SetEnabled(enabled);
        shapes.back()->SetTransformSource(at);
    };
    for (int y = 0; y < 30; ++y)
    {
        for (int x = 0; x < 30; ++x)
        {
            sources.push_back(std::make_unique<AnnouncingSource>(Vec3(3.0f * float(x), 3.0f * float(y), 0.0f)));
            add(sources.back().get(), 1.125f, 4, true);
            add(sources.back().get(), 8.0f, 0, true);
            add(sources.back().get(), 8.0f, 4, false);
            if ((x + y) % 5 == 0)
                add(sources.back().get(), 8.0f, 8, true);
        }
    }
    NCollisionBroadPhase& broadPhase = NCollisionMgr::GetInstance()->GetBroadPhase();
    const NCollisionBounds boxes[] = {
        {Vec3(29.0f, 29.0f, -1.0f), Vec3(31.0f, 31.0f, 1.0f)},
        {Vec3(-20.0f, -20.0f, -1.0f), Vec3(-10.0f, -10.0f, 1.0f)}, // beside the crowd: only sensors reach
        {Vec3(40.0f, 10.0f, -1.0f), Vec3(70.0f, 12.0f, 1.0f)},
    };
    const uint32_t masks[] = {4, 8, 12, 0xFFFFFFFFu, 0};
    NArray<NBroadPhaseCandidate> near;
    for (const NCollisionBounds& box : boxes)
    {
        for (uint32_t mask : masks)
        {
            SCOPED_TRACE(testing::Message() << box.mMin.x << " " << box.mMin.y << " mask " << mask);
            // What the filter and the X/Y test of a walk of every primitive keep.
            std::vector<NCollisionInterface*> expected;
            for (NCollisionInterface* primitive : All())
            {
                Vec3 position;
                primitive->GetWorldPosition(position);
                NCollisionBounds bounds;
                primitive->GetSweptBounds(bounds, position, position, kBoundsSkin);
                if (primitive->PassesFilter(0, mask) && bounds.OverlapsXY(box))
                    expected.push_back(primitive);
            }
            ASSERT_TRUE(broadPhase.Gather(box, mask, near));
            std::vector<NCollisionInterface*> offered;
            for (const NBroadPhaseCandidate& candidate : near)
                offered.push_back(candidate.mPrimitive);
            EXPECT_EQ(offered, expected);
        }
    }
}

// A query near one body of a large crowd is offered that body's neighbours
// and what no grid can hold, in the order the primitives were made.
TEST_F(NCollisionBroadPhaseTest, AQueryIsOfferedOnlyWhatStandsNearItInListOrder)
{
    std::vector<std::unique_ptr<AnnouncingSource>> sources;
    std::vector<std::unique_ptr<NCollisionSphere>> balls;
    TestTransformSource still(Vec3(500.0f, 500.0f, 0.0f));
    auto unfollowed = MakeSphere(0.5f); // its source does not announce: offered to every query
    unfollowed->SetTransformSource(&still);
    for (int y = 0; y < 30; ++y)
    {
        for (int x = 0; x < 30; ++x)
        {
            sources.push_back(std::make_unique<AnnouncingSource>(Vec3(3.0f * float(x), 3.0f * float(y), 0.0f)));
            balls.push_back(MakeSphere(0.5f));
            balls.back()->SetTransformSource(sources.back().get());
        }
    }
    auto hovering = MakeSphere(0.5f); // made last, stands among the first
    AnnouncingSource hoveringAt(Vec3(31.0f, 30.0f, 0.0f));
    hovering->SetTransformSource(&hoveringAt);

    // Around the ball at (30, 30): it, the hovering one and the unfollowed one.
    const NCollisionBounds box{Vec3(29.0f, 29.0f, -1.0f), Vec3(31.0f, 31.0f, 1.0f)};
    NArray<NBroadPhaseCandidate> near;
    ASSERT_TRUE(NCollisionMgr::GetInstance()->GetBroadPhase().Gather(box, ~0u, near));
    // Cell mates whose boxes miss the query's are left out too.
    EXPECT_EQ(near.GetCount(), 3u) << "of a crowd of 900";
    std::vector<NCollisionInterface*> offered;
    for (const NBroadPhaseCandidate& candidate : near)
        offered.push_back(candidate.mPrimitive);
    const std::vector<NCollisionInterface*> list(All().begin(), All().end());
    size_t at = 0;
    for (NCollisionInterface* expected : {static_cast<NCollisionInterface*>(unfollowed.get()),
                                          static_cast<NCollisionInterface*>(balls[10 * 30 + 10].get()),
                                          static_cast<NCollisionInterface*>(hovering.get())})
    {
        const auto found = std::find(offered.begin(), offered.end(), expected);
        ASSERT_NE(found, offered.end());
        EXPECT_GE(size_t(found - offered.begin()), at) << "in list order";
        at = size_t(found - offered.begin());
    }
    for (size_t i = 1; i < offered.size(); ++i)
        EXPECT_LT(std::find(list.begin(), list.end(), offered[i - 1]), std::find(list.begin(), list.end(), offered[i]));

    // Moved away, announced: no longer offered here.
    sources[10 * 30 + 10]->MoveTo(Vec3(200.0f, 200.0f, 0.0f));
    ASSERT_TRUE(NCollisionMgr::GetInstance()->GetBroadPhase().Gather(box, ~0u, near));
    for (const NBroadPhaseCandidate& candidate : near)
        EXPECT_NE(candidate.mPrimitive, balls[10 * 30 + 10].get());
}

// A body running back and forth over cells it has to itself leaves and joins
// their lists at every step: the lists keep their storage, so once every
// cell has held it the steps allocate nothing.
TEST_F(NCollisionBroadPhaseTest, ABodyRunningOverCellsAllocatesNothing)
{
    AnnouncingSource runnerAt(Vec3(0.0f, 0.0f, 0.0f));
    auto runner = MakeSphere(0.5f);
    runner->SetTransformSource(&runnerAt);
    NArray<NBroadPhaseCandidate> near;
    near.SetMinCapacity(16);
    NCollisionBroadPhase& broadPhase = NCollisionMgr::GetInstance()->GetBroadPhase();
    const auto runThereAndBack = [&] {
        for (int i = -40; i <= 40; ++i)
        {
            const float x = 20.0f - 0.5f * float(i < 0 ? -i : i);
            runnerAt.MoveTo(Vec3(x, 0.0f, 0.0f));
            broadPhase.Gather({Vec3(x - 1.0f, -1.0f, -1.0f), Vec3(x + 1.0f, 1.0f, 1.0f)}, ~0u, near);
            ASSERT_EQ(near.GetCount(), 1u);
        }
    };
    runThereAndBack();
    AllocationCount count;
    runThereAndBack();
    EXPECT_EQ(count.Stop(), 0u);
}

// Queries the grid cannot narrow walk the whole list instead.
TEST_F(NCollisionBroadPhaseTest, HugeOrUnmeasurableQueriesWalkEverything)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const NCollisionBounds boxes[] = {
        {Vec3(-1000, -1000, 0), Vec3(1000, 1000, 0)},
        {Vec3(0, 0, 0), Vec3(inf, 1, 1)},
        {Vec3(nan, 0, 0), Vec3(1, 1, 1)},
        {Vec3(-3e38f, -3e38f, 0), Vec3(3e38f, 3e38f, 0)},
    };
    NArray<NBroadPhaseCandidate> near;
    for (const NCollisionBounds& box : boxes)
        EXPECT_FALSE(NCollisionMgr::GetInstance()->GetBroadPhase().Gather(box, ~0u, near));
}
