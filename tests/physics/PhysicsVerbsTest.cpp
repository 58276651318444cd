// The script verbs, conditions and values that reach the physics, spatial
// and contact components, run as script lines on spawned entities.

#include "components/NAIComponent.h"
#include "components/NFacingComponent.h"
#include "entity/CommandText.h"
#include "entity/NDatum.h"
#include "entity/ScriptCondition.h"
#include "entity/ScriptValue.h"
#include "tests/physics/PhysicsTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// Each test works on one spawned entity, mEntity, whose constants hold a default set with foot
// speed 4 and a second set "Run" with foot speed 9. Script conditions go through
// EvaluateEngineCondition alone, so no handler registered elsewhere can answer in its place.
class PhysicsVerbsTest : public PhysicsTestFixture
{
protected:
    void SetUp() override
    {
        PhysicsTestFixture::SetUp();
        // The handler list is global. It is kept here before being emptied, and TearDown puts it
        // back so that later tests in the same process find their handlers again.
        mConditions = ConditionHandlerList;
        ConditionHandlerList.RemoveAll();
        ConditionHandlerList.Add(&EvaluateEngineCondition);
        mEntity = SpawnNamed("Scripted", Walker(R"(Name="Walk")", R"(<Constants Name="Run" FootSpeed="9"/>)"));
    }

    void TearDown() override
    {
        ConditionHandlerList = mConditions;
        PhysicsTestFixture::TearDown();
    }

    // The line runs with mEntity as its own entity; the second handle is null unless a test passes
    // one.
    void Run(const char* line, NHandle other = NHandle()) { ExecuteCommandText(NString(line), mEntity->GetHandle(), other); }
    bool Holds(const char* condition) { return EvaluateConditionText(NString(condition), mEntity->GetHandle(), NHandle()); }

    NEntity* mEntity = nullptr;

private:
    NArray<ConditionHandlerFn> mConditions;
};

TEST_F(PhysicsVerbsTest, ConstantsVerbsMakeSetsLive)
{
    NPhysicsComponent* physics = Physics(mEntity);
    ASSERT_FLOAT_EQ(physics->MOVEMENT_SPEED, 4.0f);
    Run("setphysconsts self Run");
    EXPECT_EQ(physics->LiveSetName, NHashedString::FromText("Run"));
    EXPECT_FLOAT_EQ(physics->MOVEMENT_SPEED, 9.0f);
    EXPECT_FLOAT_EQ(physics->DefConstants.FootSpeed, 4.0f);

    // The edit goes to MyConstants, and the live MOVEMENT_SPEED is checked only after reinitphys
    // has run: 9 from the "Run" set becomes 6.
    physics->MyConstants.FootSpeed = 6.0f;
    Run("reinitphys self");
    EXPECT_FLOAT_EQ(physics->MOVEMENT_SPEED, 6.0f);

    Run("initphysics self");
    // The three figures belong together: 213.333 / 711.111 gives 0.3 s to the top of a jump, and
    // the terminal velocity equals the take-off speed.
    EXPECT_NEAR(physics->CANON_JUMP_UP, 213.333f, 1e-3f);
    EXPECT_NEAR(physics->CANON_GRAV_DOWN, 711.111f, 1e-2f);
    EXPECT_NEAR(physics->TERMINAL_VELOCITY, 213.333f, 1e-3f);

    // Without a set name the "NULL" set, made empty when missing.
    Run("setphysconsts self");
    EXPECT_EQ(physics->LiveSetName, gNullNameId);
    EXPECT_EQ(physics->NUM_JUMPS, 0);

    NDatum speed;
    EvaluateScriptValue(mEntity->GetHandle(), NHandle(), NString("footspeed"), speed);
    EXPECT_FLOAT_EQ(speed.AsFloat(), physics->MOVEMENT_SPEED);
}

TEST_F(PhysicsVerbsTest, FlagVerbsAndConditions)
{
    NPhysicsComponent* physics = Physics(mEntity);
    EXPECT_TRUE(Holds("canmove"));
    Run("suppressphysics true");
    EXPECT_TRUE(physics->bSuppressPhysics);
    EXPECT_FALSE(Holds("canmove"));
    Run("suppressphysics off");
    EXPECT_TRUE(Holds("canmove"));

    Run("rest");
    EXPECT_TRUE(physics->bPhysicsDisabled);

    NEntity* other = SpawnNamed("Other", Walker());
    // The verb acts on the second handle: the other entity gets the flag and mEntity, which runs
    // the line, does not.
    Run("rejump", other->GetHandle());
    EXPECT_TRUE(Physics(other)->bAllowRejump);
    EXPECT_FALSE(physics->bAllowRejump);

    EXPECT_FALSE(Holds("grounded"));
    physics->bGrounded = true;
    EXPECT_TRUE(Holds("grounded"));
}

TEST_F(PhysicsVerbsTest, ZeroMovementStopsAndSnaps)
{
    NSpatialComponent* spatial = Spatial(mEntity);
    spatial->GetCurrent().mVelocity = Vec3(1, 2, 3);
    spatial->GetCurrent().mAcceleration = Vec3(0, 0, -16);
    // Only the current state is given this position, so finding it in the previous and both render
    // states shows that the verb copied it there.
    spatial->GetCurrent().mPosition = Vec3(4, 5, 6);
    Run("zeromovement");
    EXPECT_EQ(spatial->GetCurrent().mVelocity, Vec3());
    EXPECT_EQ(spatial->GetCurrent().mAcceleration, Vec3());
    EXPECT_EQ(spatial->GetPrevious().mPosition, Vec3(4, 5, 6));
    EXPECT_EQ(spatial->GetRender().mPosition, Vec3(4, 5, 6));
    EXPECT_EQ(spatial->GetPrevRender().mPosition, Vec3(4, 5, 6));
}

TEST_F(PhysicsVerbsTest, FacingThePlayerAndTurningTowardsTargets)
{
    // The lambda below captures nothing and reads this handle. Both statics outlive the test body,
    // so the pointer stored in the script services stays valid after it returns.
    static NHandle player;
    NEntity* target = SpawnNamed("Target", R"(<T><Spatial><Position><Vector X="5"/></Position></Spatial></T>)");
    player = target->GetHandle();
    static FakeAppScript app;
    app.Use()->player = [] { return player; };
    GetScriptServices().app = &app;
    Spatial(mEntity)->GetCurrent().mPosition = Vec3();
    EXPECT_FALSE(Holds("facingplayer")) << "no AI component";
    // The components are added one at a time so that each missing one is seen to make the
    // condition false by itself.
    CreateComponent<NAIComponent>(mEntity);
    EXPECT_FALSE(Holds("facingplayer")) << "no facing component";
    NFacingComponent* facing = CreateComponent<NFacingComponent>(mEntity);
    Run("face right");
    EXPECT_EQ(facing->GetDirection(), NFacingComponent::kRight);
    EXPECT_TRUE(Holds("facingplayer"));
    Run("face left");
    EXPECT_FALSE(Holds("facingplayer"));
    // The entity stands at x = 0 and still faces left, so moving the target from 5 to -5 makes the
    // condition true without a turn.
    Spatial(target)->GetCurrent().mPosition = Vec3(-5, 0, 0);
    EXPECT_TRUE(Holds("facingplayer"));
    Spatial(target)->GetCurrent().mPosition = Vec3(5, 0, 0);
    // The entity faces left here with the target at x = 5, so the verb has to turn it for the
    // check to pass.
    Run("face player");
    EXPECT_EQ(facing->GetDirection(), NFacingComponent::kRight);
}
} // namespace
