// Component behaviour that follows the entity's body, with real spatial,
// facing, collision and physics components: jump and scrub frames, the
// shadow on the ground, spawn placement at spawn points (box lift and
// grounding), the AI's movement budget and its physics callbacks, the health
// component as the physics step's judge of death and knockback.

#include "components/NAIComponent.h"
#include "components/NAnimComponent.h"
#include "components/NFacingComponent.h"
#include "components/NHealthComponent.h"
#include "components/NShadowComponent.h"
#include "components/NSpawnComponent.h"
#include "components/NSpriteComponent.h"
#include "entity/ComponentAccess.h"
#include "physics/NCollisionComponent.h"
#include "physics/NCollisionHit.h"
#include "physics/NPhysicsComponent.h"
#include "physics/NSpatialComponent.h"
#include "tests/components/GameplayTestFixture.h"
#include "tests/physics/CollisionTestSupport.h"
#include "tests/support/CountingAllocator.h"

#include <gtest/gtest.h>

namespace
{
NSpatialComponent* Spatial(NEntity* entity)
{
    return GetComponent<NSpatialComponent>(entity);
}

NHandle gActing;
NHandle gOther;

// "whom": records the acting and the other object of the line.
bool WhomVerb(NHashedString* verb, NArray<NString>& /*words*/, NHandle acting, NHandle other)
{
    if (*verb != NHashedString::FromText("whom"))
        return false;
    gActing = acting;
    gOther = other;
    return true;
}

class BodyDrivenTest : public GameplayTestFixture
{
protected:
    void SetUp() override
    {
        GameplayTestFixture::SetUp();
        UseTestSprites(16, 16);
    }

    void TearDown() override
    {
        for (NEntity* spawned : World().objects)
            DeleteEntity(spawned);
        GameplayTestFixture::TearDown();
    }

    // A floor at height 0 from (x0, -10) to (x1, 10).
    void MakeFloor(float x0, float x1)
    {
        AddWorldMesh({Vec3(x0, -10.0f, 0.0f), Vec3(x1, -10.0f, 0.0f), Vec3(x1, 10.0f, 0.0f), Vec3(x0, 10.0f, 0.0f)},
                     {0, 1, 2, 0, 2, 3});
    }
};

// Jumps of height 2 reached in 0.5 s: launch speed 8.
TEST_F(BodyDrivenTest, AJumpSequenceFollowsTheVerticalSpeed)
{
    NEntity* jumper = SpawnXml("Jumper.ndd", R"(<J><Render/><Sprite Sheet="j.dds" Name="J"/><Spatial/>
  <Physics><Constants Default="true" JumpTime="0.5"><Jump Height="2"/></Constants></Physics><Anim>
  <Sequence Name="Air" Jump="true" StartPlaying="True"><Frame/><Frame/><Frame/><Frame/><Frame/></Sequence></Anim></J>)");
    ASSERT_NE(jumper, nullptr);
    ASSERT_FLOAT_EQ(GetComponent<NPhysicsComponent>(jumper)->CANON_JUMP_UP, 8.0f);
    const NAnimSequence* air = GetComponent<NAnimComponent>(jumper)->FindSequence(Id("Air"));
    for (auto [speed, frame] : {std::pair{8.0f, 0}, std::pair{0.0f, 2}, std::pair{-8.0f, 4}})
    {
        Spatial(jumper)->GetCurrent().mVelocity = Vec3(0.0f, 0.0f, speed);
        EXPECT_EQ(air->GetFrameIndex(false), frame) << speed;
    }
    // The drawn frame follows the render state.
    Spatial(jumper)->GetRender().mVelocity = Vec3(0.0f, 0.0f, 8.0f);
    EXPECT_EQ(air->GetFrameIndex(true), 0);
}

TEST_F(BodyDrivenTest, AScrubbingSequenceAdvancesWithTheHorizontalSpeed)
{
    NEntity* runner = SpawnXml("Runner.ndd", R"(<R><Render/><Sprite Sheet="r.dds" Name="R"/><Spatial/><Anim>
  <Sequence Name="Run" Scrub="2" ScrubX="1" Duration="10" Loop="true" StartPlaying="True"><Frame/></Sequence></Anim></R>)");
    ASSERT_NE(runner, nullptr);
    Spatial(runner)->GetCurrent().mVelocity = Vec3(4.0f, 0.0f, 0.0f);
    const NAnimSequence* run = GetComponent<NAnimComponent>(runner)->FindSequence(Id("Run"));
    Step(0.5f);
    EXPECT_FLOAT_EQ(run->Position, 1.0f) << "twice real time";
    Spatial(runner)->GetCurrent().mVelocity = Vec3(-4.0f, 0.0f, 0.0f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(run->Position, 0.5f) << "backwards";
    CreateComponent<NFacingComponent>(runner)->SetDirection(NFacingComponent::kLeft);
    Step(0.25f);
    EXPECT_FLOAT_EQ(run->Position, 1.0f) << "a mirrored sprite moving left runs forwards";
}

// A ball 2.25 units above flat ground (its contact 2.25 below the render
// position) with size 1: scale 1.1 and opacity 1 / 1.21.
TEST_F(BodyDrivenTest, TheShadowGrowsAndFadesWithTheHeight)
{
    MakeFloor(-10.0f, 10.0f);
    NEntity* ball = SpawnXml("Ball.ndd", R"(<Ball><Spatial/><Shadow/></Ball>)");
    ASSERT_NE(ball, nullptr);
    NCollisionComponent* collision = CreateComponent<NCollisionComponent>(ball);
    collision->AddPrimitive(Id("Trace"), MakeSphere(0.5f).release());
    NShadowComponent* shadow = GetComponent<NShadowComponent>(ball);
    shadow->mPrimitiveName = Id("Trace");
    Spatial(ball)->GetRender().mPosition = Vec3(3.0f, 4.0f, 0.515f + 2.25f);

    const NMatrix world = shadow->ComputeShadowMatrix();
    EXPECT_NEAR(shadow->mScale, 1.1f, 1e-4f);
    EXPECT_NEAR(shadow->mOpacity, 0.826f, 1e-3f);
    EXPECT_NEAR(world.m[0], 1.1f, 1e-4f);
    EXPECT_NEAR(world.m[12], 3.0f, 1e-4f);
    EXPECT_NEAR(world.m[14], 0.5f, 1e-4f) << "the contact less the skin";

    shadow->SetFrozen(true);
    Spatial(ball)->GetRender().mPosition = Vec3(0.0f, 0.0f, 50.0f);
    NShaderParamAnswer answer;
    ASSERT_TRUE(shadow->AnswerShaderParam(Id("wvpMat"), answer));
    EXPECT_NEAR(answer.mMatrix.m[14], 0.5f, 1e-4f) << "frozen";
    shadow->SetFrozen(false);
    Spatial(ball)->GetRender().mPosition = Vec3(0.0f, 0.0f, 500.0f);
    shadow->ComputeShadowMatrix();
    EXPECT_EQ(shadow->mScale, 0.0f) << "no ground within 100 units";
}

// The ground is found in the fixed steps: a draw in between sweeps nothing and
// allocates nothing, and lays what the step found under the drawn ball.
TEST_F(BodyDrivenTest, TheShadowFindsTheGroundOncePerFixedStep)
{
    TestTransformSource floorSource;
    auto floor = MakeWorldMesh(floorSource, {Vec3(-10, -10, 0), Vec3(10, -10, 0), Vec3(10, 10, 0), Vec3(-10, 10, 0)},
                               {0, 1, 2, 0, 2, 3});
    NEntity* ball = SpawnXml("Ball.ndd", R"(<Ball><Spatial/><Shadow/></Ball>)");
    ASSERT_NE(ball, nullptr);
    CreateComponent<NCollisionComponent>(ball)->AddPrimitive(Id("Trace"), MakeSphere(0.5f).release());
    NShadowComponent* shadow = GetComponent<NShadowComponent>(ball);
    shadow->mPrimitiveName = Id("Trace");
    Spatial(ball)->GetCurrent().mPosition = Vec3(3.0f, 4.0f, 0.515f + 2.25f);
    Spatial(ball)->SnapToCurrent();
    Step(1.0f / 60.0f);

    const auto world = [&] {
        NShaderParamAnswer answer;
        EXPECT_TRUE(shadow->AnswerShaderParam(Id("wvpMat"), answer));
        return answer.mMatrix;
    };
    EXPECT_NEAR(world().m[14], 0.5f, 1e-4f) << "the contact less the skin";
    EXPECT_NEAR(shadow->mScale, 1.1f, 1e-4f);

    // The floor gone, the draws still show what the step found; so does one
    // drawn higher up between steps, laid on the same ground, and bigger.
    floor.reset();
    const NHashedString wvp = Id("wvpMat");
    const NHashedString opacityId = Id("Opacity");
    NShaderParamAnswer placed;
    NShaderParamAnswer opacity;
    AllocationCount drawCount;
    shadow->AnswerShaderParam(wvp, placed);
    shadow->AnswerShaderParam(opacityId, opacity);
    EXPECT_EQ(drawCount.Stop(), 0u);
    EXPECT_NEAR(placed.mMatrix.m[14], 0.5f, 1e-4f);
    EXPECT_NEAR(opacity.mFloat, 0.826f, 1e-3f);
    Spatial(ball)->GetRender().mPosition = Vec3(4.0f, 4.0f, 0.515f + 3.375f);
    const NMatrix higher = world();
    EXPECT_NEAR(higher.m[12], 4.0f, 1e-4f);
    EXPECT_NEAR(higher.m[14], 0.5f, 1e-4f);
    EXPECT_NEAR(shadow->mScale, 1.2f, 1e-4f);

    // The next step finds nothing below.
    Step(1.0f / 60.0f);
    world();
    EXPECT_EQ(shadow->mScale, 0.0f);
    // A step's sweep allocates nothing either.
    AllocationCount stepCount;
    shadow->QueryGround();
    EXPECT_EQ(stepCount.Stop(), 0u);
}

// With "MRU" 2 and three spawn points, three spawns use three points before
// one comes round again; the spawned entity keeps its own z.
TEST_F(BodyDrivenTest, SpawnPointsTakeTurnsThroughTheRecentList)
{
    Define("Imp.ndd", R"(<Imp><GUID GUID="assign"/><Delete/>
  <Spatial><Position><Vector Z="3"/></Position></Spatial></Imp>)");
    NEntity* nest = SpawnXml("Nest.ndd", R"(<Nest><Delete/><Spatial/>
  <Spawn Template="Imp" MaxSpawn="10" Tag="Spot" MRU="2"/></Nest>)");
    ASSERT_NE(nest, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        const std::string file = "Spot" + std::to_string(i) + ".ndd";
        const std::string x = std::to_string(10 * (i + 1));
        NEntity* spot = SpawnXml(file.c_str(), R"(<Spot><Tag><Tag Name="Spot"/></Tag><Spatial><Position><Vector X=")" +
                                                   x + R"("/></Position></Spatial></Spot>)");
        ASSERT_NE(spot, nullptr);
    }
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i)
    {
        NEntity* imp = GetComponent<NSpawnComponent>(nest)->DoSpawn();
        ASSERT_NE(imp, nullptr);
        NSpatialComponent* spatial = Spatial(imp);
        xs.push_back(spatial->GetCurrent().mPosition.x);
        EXPECT_EQ(spatial->GetCurrent().mPosition.z, 3.0f);
        EXPECT_EQ(spatial->GetCurrent().mVelocity, Vec3(0.0f, -200.0f, 0.0f)) << "the default launch velocity";
        EXPECT_EQ(spatial->GetRender().mPosition, spatial->GetCurrent().mPosition) << "snapped: no interpolation";
    }
    EXPECT_NE(xs[0], xs[1]);
    EXPECT_NE(xs[1], xs[2]);
    EXPECT_NE(xs[0], xs[2]);
    EXPECT_EQ(xs[3], xs[0]);
    EXPECT_GT(xs[0], 0.0f);
}

// A spawn point over ground: the spawned ball is put down on it, grounded and
// turned towards the player; a box is first lifted by its half height less 8.
TEST_F(BodyDrivenTest, SpawnsAtAPointAreGroundedAndFaceThePlayer)
{
    MakeFloor(5.0f, 15.0f);
    NEntity* player = SpawnXml("Hero.ndd", R"(<Hero><Spatial><Position><Vector X="40"/></Position></Spatial></Hero>)");
    ASSERT_NE(player, nullptr);
    World().player = player->GetHandle();
    Define("Ball.ndd", R"(<Ball><Spatial><Position><Vector Z="3"/></Position></Spatial><Facing Facing="left"/>
  <Collision><Primitive Name="Ball" Type="Sphere" Default="true"><Shape Radius="0.5"/></Primitive></Collision>
  <Physics><Constants Default="true" JumpTime="0.5"><Jump Height="2"/></Constants>
    <Event Name="OnSpawnGrounded"><Action Text="note grounded"/></Event></Physics></Ball>)");
    Define("Crate.ndd", R"(<Crate><Spatial/><Collision><Primitive Name="Box" Type="Box" Default="true">
  <Extents><Vector X="1" Y="1" Z="10"/></Extents></Primitive></Collision></Crate>)");
    NEntity* nest = SpawnXml("Nest.ndd", R"(<Nest><Spatial/><Spawn Template="Ball" MaxSpawn="10" Tag="Spot"/></Nest>)");
    NEntity* spot = SpawnXml("Spot.ndd", R"(<Spot><Tag><Tag Name="Spot"/></Tag>
  <Spatial><Position><Vector X="10"/></Position></Spatial></Spot>)");
    ASSERT_TRUE(nest && spot);

    NEntity* ball = GetComponent<NSpawnComponent>(nest)->DoSpawn();
    ASSERT_NE(ball, nullptr);
    NSpatialComponent* spatial = Spatial(ball);
    EXPECT_FLOAT_EQ(spatial->GetCurrent().mPosition.x, 10.0f);
    EXPECT_NEAR(spatial->GetCurrent().mPosition.z, 0.515f, 1e-3f);
    EXPECT_EQ(spatial->GetPrevious().mPosition, spatial->GetCurrent().mPosition);
    EXPECT_TRUE(GetComponent<NPhysicsComponent>(ball)->bGrounded);
    EXPECT_EQ(Notes(), std::vector<std::string>{"grounded"});
    EXPECT_EQ(GetComponent<NFacingComponent>(ball)->GetDirection(), NFacingComponent::kRight) << "towards the player";

    GetComponent<NSpawnComponent>(nest)->Template = "Crate.ndd";
    NEntity* crate = GetComponent<NSpawnComponent>(nest)->DoSpawn();
    ASSERT_NE(crate, nullptr);
    EXPECT_FLOAT_EQ(Spatial(crate)->GetCurrent().mPosition.z, 2.0f) << "lifted by 10 - 8; boxes pass through meshes";
    EXPECT_EQ(Spatial(crate)->GetRender().mPosition, Spatial(crate)->GetCurrent().mPosition);
}

TEST_F(BodyDrivenTest, TheAIsWalkDistanceRunsOut)
{
    NEntity* walker = SpawnXml("Walker.ndd", R"(<W><Spatial/><AI/></W>)");
    ASSERT_NE(walker, nullptr);
    NAIComponent* ai = GetComponent<NAIComponent>(walker);
    ai->SetMoveAttempt(Vec3(2.0f, 0.0f, 0.0f), false, 1.5f);
    Spatial(walker)->GetPrevious().mPosition = Vec3(0.0f, 0.0f, 0.0f);
    Spatial(walker)->GetCurrent().mPosition = Vec3(1.0f, 5.0f, 0.0f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(ai->MoveAttemptDist, 0.5f) << "only the part along the request counts";
    Spatial(walker)->GetCurrent().mPosition = Vec3(2.0f, 5.0f, 0.0f);
    Step(0.1f);
    EXPECT_EQ(ai->MoveAttempt, Vec3());
    EXPECT_FLOAT_EQ(ai->MoveAttemptDist, -1.0f);
}

// The AI takes over the physics component's unground and hit-wall lists:
// leaving the ground drops the jump request, a wall fires "OnHitWall" with
// the wall's entity as the other entity.
TEST_F(BodyDrivenTest, TheAIFollowsUngroundingAndWalls)
{
    NEntity* wall = SpawnXml("Wall.ndd", R"(<Wall><Spatial/><Collision>
  <Primitive Name="Face" Type="Box" Default="true"><Extents><Vector X="1" Y="1" Z="1"/></Extents></Primitive>
</Collision></Wall>)");
    NEntity* guard = SpawnXml("Guard.ndd", R"(<Guard><Spatial/><Physics SuppressPhysics="true"/><AI>
  <Event Name="OnHitWall"><Action Text="whom"/></Event></AI></Guard>)");
    ASSERT_TRUE(wall && guard);
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(guard);
    EXPECT_EQ(physics->mUngroundCallbacks.GetCount(), 1u);
    EXPECT_EQ(physics->mHitWallCallbacks.GetCount(), 1u);
    NAIComponent* ai = GetComponent<NAIComponent>(guard);
    ai->SetMoveAttempt(Vec3(1.0f, 0.0f, 0.0f), true, -1.0f);
    physics->SetGrounded(); // no jump spent yet
    physics->Unground();
    EXPECT_FALSE(ai->bJumpAttempt);
    EXPECT_EQ(ai->MoveAttempt, Vec3(1.0f, 0.0f, 0.0f));

    NCollisionHit hit;
    hit.mPrimitive = GetComponent<NCollisionComponent>(wall)->GetActivePrimitive()->GetHandle();
    hit.mNormal = Vec3(-1.0f, 0.0f, 0.0f);
    hit.mSurfaceNormal = hit.mNormal;
    VerbHandlerList.Add(&WhomVerb);
    gActing = NHandle();
    gOther = NHandle();
    physics->HitWall(hit);
    EXPECT_EQ(gActing, guard->GetHandle());
    EXPECT_EQ(gOther, wall->GetHandle());
}

// A depleted entity that freezes while stunned is dead to the physics step:
// its motion steps with a zero time; on the ground a wall cancels the
// knockback that pushes into it.
TEST_F(BodyDrivenTest, TheHealthComponentJudgesDeathAndKnockbackForThePhysicsStep)
{
    NEntity* victim = SpawnXml("Victim.ndd", R"(<Victim><Spatial><Velocity><Vector X="3"/></Velocity></Spatial>
  <Collision/><Physics SuppressTerminal="true"/><Health Max="1" Default="1" Freeze="true"/></Victim>)");
    ASSERT_NE(victim, nullptr);
    NPhysicsComponent* physics = GetComponent<NPhysicsComponent>(victim);
    NHealthComponent* health = GetComponent<NHealthComponent>(victim);
    physics->StepMotion(0.5f);
    EXPECT_FLOAT_EQ(Spatial(victim)->GetCurrent().mPosition.x, 1.5f);
    health->MyHurtState = 1;
    ASSERT_TRUE(health->IsDead());
    physics->StepMotion(0.5f);
    EXPECT_FLOAT_EQ(Spatial(victim)->GetCurrent().mPosition.x, 1.5f) << "a zero step";

    health->KnockbackSpeed = -4.0f;
    physics->bGrounded = true;
    NCollisionHit hit;
    hit.mNormal = Vec3(-1.0f, 0.0f, 0.0f);
    hit.mSurfaceNormal = hit.mNormal;
    physics->HitWall(hit);
    EXPECT_EQ(health->KnockbackSpeed, -4.0f) << "a wall behind leaves it";
    hit.mNormal = Vec3(1.0f, 0.0f, 0.0f);
    physics->HitWall(hit);
    EXPECT_EQ(health->KnockbackSpeed, 0.0f) << "the wall stands against it";
}
} // namespace
