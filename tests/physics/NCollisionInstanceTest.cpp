/*
 * Checks what collision shapes have in common: default settings, group filter, callback lists,
 * offsets, registration and casts. Shapes are built directly, joined where needed to a
 * TestTransformSource that supplies position and owner, and then asked through their public
 * methods. RecordTouch leaves its arguments in the global gTouchLog, which has to be reset before
 * a test counts calls. Shapes enter the shared NCollisionMgr when built and leave it when
 * destroyed.
 */
#include "physics/NCollisionInstance.h"

#include "entity/ComponentAccess.h"
#include "entity/NEntity.h"
#include "physics/NCollisionComponent.h"
#include "tests/physics/CollisionTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class NCollisionInstanceTest : public CollisionFixture
{
};

// Returns base pointers so one loop can check the shapes alike. A new shape type is covered only
// once it is added here by hand.
std::vector<std::unique_ptr<NCollisionInstance>> OneOfEachShape()
{
    std::vector<std::unique_ptr<NCollisionInstance>> shapes;
    shapes.push_back(std::make_unique<NCollisionPoint>());
    shapes.push_back(std::make_unique<NCollisionBox>());
    shapes.push_back(std::make_unique<NCollisionCapsule>());
    shapes.push_back(std::make_unique<NCollisionSphere>());
    shapes.push_back(std::make_unique<NCollisionTriMesh>());
    return shapes;
}

TEST_F(NCollisionInstanceTest, FreshShapesHaveTheDefaultSettings)
{
    for (const auto& shape : OneOfEachShape())
    {
        SCOPED_TRACE(NHashedString(shape->GetTypeId()).GetText());
        EXPECT_EQ(shape->GetGroupMask(), 1u);
        EXPECT_TRUE(shape->IsEnabled());
        EXPECT_EQ(shape->GetDefaultResponse(), kResponseSlide);
        EXPECT_EQ(shape->GetResponse(), kResponseSlide);
        // Starts at a value that is not the default, so a GetOffset that writes nothing would fail
        // the check.
        Vec3 offset(9, 9, 9);
        shape->GetOffset(offset);
        EXPECT_EQ(offset, Vec3());
        EXPECT_FALSE(shape->IsExclusive());
        EXPECT_TRUE(shape->HasNoTransformSource());
        EXPECT_TRUE(shape->IsA(NCollisionInstance::StaticTypeId()));
        EXPECT_TRUE(shape->IsA(NCollisionInterface::StaticTypeId()));
        EXPECT_TRUE(shape->IsA(NRTTIBase::StaticTypeId()));
        EXPECT_TRUE(shape->IsA(NEnforcer::StaticTypeId()));
    }
}

TEST_F(NCollisionInstanceTest, DefaultResponseAlsoSetsTheCurrentOne)
{
    NCollisionSphere sphere;
    sphere.SetDefaultResponse(kResponseBounce);
    EXPECT_EQ(sphere.GetDefaultResponse(), kResponseBounce);
    EXPECT_EQ(sphere.GetResponse(), kResponseBounce);
    sphere.SetResponse(kResponseStop);
    EXPECT_EQ(sphere.GetDefaultResponse(), kResponseBounce);
    EXPECT_EQ(sphere.GetResponse(), kResponseStop);
}

TEST_F(NCollisionInstanceTest, FilterNeedsEnabledAndASharedGroupBit)
{
    struct Case
    {
        uint32_t group;
        bool enabled;
        uint32_t mask;
        bool passes;
    };
    // Group and mask are compared bit by bit: 1 and 2 share none, 1 and 3 share bit 0, 6 and 4
    // share bit 2. Group 0 shares nothing even with a full mask.
    const Case cases[] = {
        {1, true, 2, false}, {1, true, 3, true}, {1, false, 3, false}, {6, true, 4, true}, {0, true, 0xFFFFFFFF, false},
    };
    for (const Case& c : cases)
    {
        NCollisionBox box;
        box.SetGroupMask(c.group);
        box.SetEnabled(c.enabled);
        EXPECT_EQ(box.PassesFilter(0xFFFFFFFF, c.mask), c.passes) << c.group << " " << c.mask;
    }
}

bool AnswerFalse(NCollisionInterface*, NCollisionInterface*)
{
    return false;
}

// A missing hit counts as not from above. The limit 0.5 lets the normal (0, 0, 1) through and
// turns away (1, 0, 0), whose z is 0.
bool HitFromAbove(NCollisionInterface*, NCollisionInterface*, const NCollisionHit* hit)
{
    return hit != nullptr && hit->mNormal.z > 0.5f;
}

TEST_F(NCollisionInstanceTest, CallbackListsDecideTouchingAndBlocking)
{
    NCollisionHit fromAbove;
    fromAbove.mNormal = Vec3(0, 0, 1);
    NCollisionHit fromSide;
    fromSide.mNormal = Vec3(1, 0, 0);

    NCollisionSphere plain;
    EXPECT_FALSE(plain.CanTouch(&plain, &fromAbove));
    EXPECT_FALSE(plain.IsBlockerFor(&plain, &fromAbove));
    EXPECT_FALSE(plain.BlocksHit(&plain, &fromAbove));

    NCollisionSphere blocker;
    MakeBlocker(blocker);
    EXPECT_TRUE(blocker.IsBlockerFor(&plain, nullptr));
    EXPECT_TRUE(blocker.BlocksHit(&plain, &fromSide));
    EXPECT_FALSE(blocker.CanTouch(&plain, nullptr));

    // The last answer of a list counts.
    blocker.GetBlockerQueries().Add(&AnswerFalse);
    EXPECT_FALSE(blocker.IsBlockerFor(&plain, nullptr));

    NCollisionSphere ledge;
    MakeBlocker(ledge);
    // This list bears on BlocksHit alone: for the side hit the ledge is still a blocker, but does
    // not block that hit.
    ledge.GetBlocksHitQueries().Add(&HitFromAbove);
    EXPECT_TRUE(ledge.IsBlockerFor(&plain, &fromSide));
    EXPECT_TRUE(ledge.BlocksHit(&plain, &fromAbove));
    EXPECT_FALSE(ledge.BlocksHit(&plain, &fromSide));

    NCollisionSphere toucher;
    MakeTouchOnly(toucher);
    EXPECT_TRUE(toucher.CanTouch(&plain, nullptr));
    EXPECT_FALSE(toucher.BlocksHit(&plain, &fromAbove));
}

struct TouchLog
{
    NCollisionInterface* self = nullptr;
    NCollisionInterface* other = nullptr;
    const NCollisionHit* hit = nullptr;
    int calls = 0;
};
// RecordTouch has no parameter for a context of its own, so the log has to be global.
TouchLog gTouchLog;

void RecordTouch(NCollisionInterface* self, NCollisionInterface* other, const NCollisionHit* hit)
{
    // The right side is built in full before the assignment, so the old count is read first. Calls
    // add up while the pointers keep only the latest call.
    gTouchLog = {self, other, hit, gTouchLog.calls + 1};
}

TEST_F(NCollisionInstanceTest, NotificationsPassTheirArgumentsUnchanged)
{
    gTouchLog = {};
    NCollisionSphere a;
    NCollisionSphere b;
    NCollisionHit hit;
    a.GetTouchedOtherCallbacks().Add(&RecordTouch);
    // Called on a but with b as self: the callback must get the arguments given, not the object
    // whose list is run.
    a.NotifyTouchedOther(&b, &a, &hit);
    EXPECT_EQ(gTouchLog.self, &b);
    EXPECT_EQ(gTouchLog.other, &a);
    EXPECT_EQ(gTouchLog.hit, &hit);
    a.NotifyTouchedByOther(&a, &b, &hit); // its own list is empty
    EXPECT_EQ(gTouchLog.calls, 1);
    a.GetTouchedByOtherCallbacks().Add(&RecordTouch);
    a.NotifyTouchedByOther(&a, &b, &hit);
    EXPECT_EQ(gTouchLog.calls, 2);
}

bool FacingLeft(NEntity*, Vec3& scale)
{
    scale = Vec3(-1, 1, 1);
    return true;
}

TEST_F(NCollisionInstanceTest, FacedOffsetMirrorsByTheOwnersFacing)
{
    NEntity entity;
    TestTransformSource source(Vec3(10, 20, 30), &entity);
    NCollisionSphere sphere;
    sphere.SetOffset(Vec3(1, 2, 3));
    sphere.SetTransformSource(&source);

    Vec3 faced;
    sphere.GetFacedOffset(faced);
    EXPECT_EQ(faced, Vec3(1, 2, 3)); // nobody reports a facing

    // The hook reports a scale of (-1, 1, 1), so the x of the offset turns from 1 to -1. The world
    // position adds the faced offset to the source: 10 - 1, 20 + 2, 30 + 3.
    mContactHooks.getMirrorScale = &FacingLeft;
    sphere.GetFacedOffset(faced);
    EXPECT_EQ(faced, Vec3(-1, 2, 3));
    Vec3 world;
    sphere.GetWorldPosition(world);
    EXPECT_EQ(world, Vec3(9, 22, 33));

    // The hook is still set, but without a source there is no position to add and no mirroring:
    // the plain offset comes back.
    sphere.SetTransformSource(nullptr);
    sphere.GetWorldPosition(world);
    EXPECT_EQ(world, Vec3(1, 2, 3));
}

TEST_F(NCollisionInstanceTest, PrimitivesListThemselvesInOrderAndLeaveOnce)
{
    auto a = std::make_unique<NCollisionSphere>();
    auto b = std::make_unique<NCollisionBox>();
    auto c = std::make_unique<NCollisionPoint>();
    ASSERT_EQ(All().GetCount(), 3u);
    b.reset();
    ASSERT_EQ(All().GetCount(), 2u);
    EXPECT_EQ(All()[0], a.get());
    EXPECT_EQ(All()[1], c.get());
    // Adding again changes nothing.
    NCollisionMgr::GetInstance()->AddPrimitive(a.get());
    EXPECT_EQ(All().GetCount(), 2u);
}

TEST_F(NCollisionInstanceTest, PrimitivesOutliveATornDownManager)
{
    auto sphere = std::make_unique<NCollisionSphere>();
    NCollisionMgr::DestroyInstance();
    // The destructor runs with no manager left. It must cope with that and must not create a new
    // one, which the null check below would reveal.
    sphere.reset();
    EXPECT_EQ(NCollisionMgr::GetExistingInstance(), nullptr);
}

TEST_F(NCollisionInstanceTest, CastReachesTheOwnersEntityAndComponents)
{
    NEntity entity;
    NCollisionComponent* collision = CreateComponent<NCollisionComponent>(&entity);
    // The owner is the component, not the entity, so the cast to NEntity has to go one step
    // further, from the component to its entity.
    TestTransformSource source(Vec3(), collision);
    NCollisionBox box;
    NCollisionInterface* primitive = &box;

    EXPECT_EQ(Cast<NEntity>(primitive), nullptr);
    EXPECT_EQ(Cast<NCollisionBox>(primitive), &box);
    EXPECT_EQ(Cast<NCollisionSphere>(primitive), nullptr);
    box.SetTransformSource(&source);
    EXPECT_EQ(Cast<NEntity>(primitive), &entity);
    EXPECT_EQ(Cast<NCollisionComponent>(&box), collision);
}
} // namespace
