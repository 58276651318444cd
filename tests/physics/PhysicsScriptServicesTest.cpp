/*
 * Checks what scripts and command verbs get from the physics services: switching an entity's
 * primitives, reading a group mask, sweeping a primitive and measuring the distance to a wall. The
 * fixture copies the global service tables, installs the physics services and builds one entity
 * with two capsules facing a wall. The tests then go through command text, script values or the
 * service tables themselves. TearDown must put the tables back, since they are shared by the whole
 * program.
 */
#include "physics/PhysicsScriptServices.h"

#include "entity/CommandText.h"
#include "entity/ComponentAccess.h"
#include "entity/CreatorChains.h"
#include "entity/EngineVerbs.h"
#include "entity/NEntity.h"
#include "entity/ScriptServices.h"
#include "entity/ScriptValue.h"
#include "entity/VerbServices.h"
#include "physics/NCollisionComponent.h"
#include "tests/physics/CollisionTestSupport.h"
#include "tests/support/ScriptServiceFakes.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
NHashedString Id(const char* text)
{
    return NHashedString::FromText(text);
}

// An entity whose collision component holds a capsule of radius 1 as its
// default primitive "Body" and an exclusive capsule "Probe" of radius 0.5,
// both standing where mSource says; and a blocking wall, group 2, at x = 100.
class PhysicsScriptServicesTest : public CollisionFixture
{
protected:
    void SetUp() override
    {
        CollisionFixture::SetUp();
        // The tables are copied by value before anything is installed, so TearDown can write them
        // back whole. For the verb handlers the old count is enough, because the new one is added
        // at the end and cut off again.
        mScriptServices = GetScriptServices();
        mVerbServices = GetVerbServices();
        mVerbHandlers = VerbHandlerList.GetCount();
        VerbHandlerList.Add(&DispatchEngineVerb);
        InstallPhysicsScriptServices();

        mEntity = std::make_unique<NEntity>();
        mCollision = CreateComponent<NCollisionComponent>(mEntity.get());
        mBody = MakeCapsule(1.0f, 1.0f).release();
        // The primitive keeps a pointer to mSource, so the source must outlive it; TearDown
        // destroys the entity while the fixture's members still exist.
        mBody->SetTransformSource(&mSource);
        mProbe = MakeCapsule(0.5f, 1.0f).release();
        mProbe->SetTransformSource(&mSource);
        mProbe->SetExclusive(true);
        mCollision->AddPrimitive(Id("Body"), mBody);
        mCollision->AddPrimitive(Id("Probe"), mProbe);
        mCollision->SetDefaultPrimitiveId(Id("Body"));

        mWall = MakeBlockingBox(mWallSource, Vec3(1.0f, 10.0f, 10.0f));
        mWall->SetGroupMask(2);
    }

    void TearDown() override
    {
        // The wall and the entity with its primitives go first, while the services and the base
        // fixture's set-up are still in place.
        mWall.reset();
        mEntity.reset();
        VerbHandlerList.SetCount(mVerbHandlers);
        GetScriptServices() = mScriptServices;
        GetVerbServices() = mVerbServices;
        CollisionFixture::TearDown();
    }

    TestTransformSource mSource;
    TestTransformSource mWallSource{Vec3(100.0f, 0.0f, 0.0f)};
    std::unique_ptr<NEntity> mEntity;
    NCollisionComponent* mCollision = nullptr;
    NCollisionCapsule* mBody = nullptr;  // owned by the component
    NCollisionCapsule* mProbe = nullptr; // owned by the component
    std::unique_ptr<NCollisionBox> mWall;

private:
    NScriptServices mScriptServices;
    NVerbServices mVerbServices;
    uint32_t mVerbHandlers = 0;
};

TEST_F(PhysicsScriptServicesTest, CollisionVerbSwitchesThePrimitivesOfTheTarget)
{
    const struct
    {
        const char* line;
        bool body;
        bool probe; // exclusive and not active: enabled never
    } cases[] = {
        {"collision self disable", false, false},
        {"collision self enable", true, false},
        {"collision self DISABLE", false, false},
        {"collision self on", false, false}, // an unknown word changes nothing
        {"collision self Enable", true, false},
    };
    // The rows share one entity, so each starts from the state the last one left and their order
    // matters: "on" comes after a disable, so a body that stays disabled shows that the word did
    // nothing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        ExecuteCommandText(NString(c.line), mEntity->GetHandle(), NHandle());
        EXPECT_EQ(mBody->IsEnabled(), c.body);
        EXPECT_EQ(mProbe->IsEnabled(), c.probe);
    }

    // An entity without a collision component is left alone.
    NEntity bare;
    ExecuteCommandText(NString("collision self disable"), bare.GetHandle(), NHandle());
    EXPECT_FALSE(GetVerbServices().physics->EnablePrimitives(&bare, false));
}

TEST_F(PhysicsScriptServicesTest, GroupMaskIsAnsweredForPrimitivesOnly)
{
    NPhysicsVerbServices& verbs = *GetVerbServices().physics;
    uint32_t mask = 0;
    ASSERT_TRUE(verbs.PrimitiveGroupMask(mWall.get(), mask));
    EXPECT_EQ(mask, 2u);
    // The preset 7 shows that a refused question leaves the caller's mask as it was, for an object
    // of another type and for null alike.
    mask = 7;
    EXPECT_FALSE(verbs.PrimitiveGroupMask(mEntity.get(), mask));
    EXPECT_FALSE(verbs.PrimitiveGroupMask(nullptr, mask));
    EXPECT_EQ(mask, 7u);
}

TEST_F(PhysicsScriptServicesTest, SweepOfTheEntitysPrimitiveReportsTheFirstHit)
{
    const NScriptServices& services = GetScriptServices();
    const struct
    {
        const char* primitive; // "": the active one
        Vec3 end;
        uint32_t mask;
        bool answered;
        bool clear;
        float fraction;
    } cases[] = {
        // The body's surface meets the wall's face at x = 99 - 1, less the skin margin.
        {"", Vec3(200.0f, 0.0f, 0.0f), 2, true, false, (98.0f - kDefaultSkinMargin) / 200.0f},
        {"Probe", Vec3(200.0f, 0.0f, 0.0f), 2, true, false, (98.5f - kDefaultSkinMargin) / 200.0f},
        {"", Vec3(0.0f, 200.0f, 0.0f), 2, true, true, 1.0f},  // open space
        {"", Vec3(200.0f, 0.0f, 0.0f), 4, true, true, 1.0f},  // the wall is not in the group
        {"Missing", Vec3(200.0f, 0.0f, 0.0f), 2, false, true, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.primitive);
        NScriptSweep sweep;
        const NHashedString name = c.primitive[0] ? Id(c.primitive) : gEmptyNameId;
        // The sweep starts at the origin, where the capsules stand. The wall's face is at 100 - 1
        // = 99, so the body with radius 1 travels 98 of 200, a fraction of 0.49 before the margin,
        // and the probe with radius 0.5 travels 98.5. An unknown name gives no answer and leaves
        // the result clear, with fraction 1 and no hit.
        ASSERT_EQ(services.physics->SweepPrimitive(mEntity.get(), name, Vec3(), c.end, 0, c.mask, sweep), c.answered);
        EXPECT_EQ(sweep.clear, c.clear);
        EXPECT_NEAR(sweep.fraction, c.fraction, 1e-3f);
        EXPECT_EQ(sweep.firstHit.Get(), c.clear ? nullptr : static_cast<NRTTIBase*>(mWall.get()));
    }
    NEntity bare;
    NScriptSweep sweep;
    EXPECT_FALSE(services.physics->SweepPrimitive(&bare, gEmptyNameId, Vec3(), Vec3(200.0f, 0.0f, 0.0f), 0, 2, sweep));
}

TEST_F(PhysicsScriptServicesTest, DistanceToWallMeasuresTheSweepAhead)
{
    // The spatial position and the facing come from components built apart
    // from collision; the test stands in for them.
    static Vec3 facing;
    // Static, because the global table points to the fakes until TearDown and the lambdas capture
    // nothing, so they can read facing only if it is static.
    static FakePhysicsScript physics;
    static FakeContactScript contact;
    NScriptServices& services = GetScriptServices();
    // Use is handed the installed service here, before the table's pointer is replaced below;
    // afterwards it would be handed the fake itself.
    physics.Use(services.physics)->spatialPosition = [](NEntity*, Vec3& out) {
        out = Vec3();
        return true;
    };
    contact.Use()->facingVector = [](NEntity*, Vec3& out) {
        out = facing;
        return true;
    };
    services.physics = &physics;
    services.contact = &contact;
    const struct
    {
        Vec3 facing;
        float expected;
    } cases[] = {
        {Vec3(1.0f, 0.0f, 0.0f), 98.0f - kDefaultSkinMargin},
        {Vec3(-1.0f, 0.0f, 0.0f), 256.0f}, // open space
    };
    for (const auto& c : cases)
    {
        facing = c.facing;
        NDatum out;
        // Facing +x, the body travels from the origin to the wall's face at 99 less its radius of
        // 1. Facing away nothing is met, and the value is 256 rather than an error.
        EvaluateScriptValue(mEntity->GetHandle(), NHandle(), NString("disttowall"), out);
        EXPECT_NEAR(out.AsFloat(), c.expected, 0.01f);
    }
}
} // namespace
