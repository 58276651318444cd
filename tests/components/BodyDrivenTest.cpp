// Component behaviour that follows the entity's body: jump and scrub frames,
// the shadow on the ground, spawn placement, the AI's movement budget. The
// movement library's answers are stood in by the fixture's bodies.

#include "components/NAIComponent.h"
#include "components/NAnimComponent.h"
#include "components/NShadowComponent.h"
#include "components/NSpawnComponent.h"
#include "components/NSpriteComponent.h"
#include "entity/ComponentAccess.h"
#include "entity/NRenderObject.h"
#include "physics/NCollisionComponent.h"
#include "tests/components/GameplayTestFixture.h"
#include "tests/physics/CollisionTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class BodyDrivenTest : public GameplayTestFixture
{
protected:
    void SetUp() override
    {
        GameplayTestFixture::SetUp();
        InstallBodies();
        mMaker = GetSpriteMaker();
        GetSpriteMaker().makeSprite = [](NSpriteComponent*, const NString&, NHashedString, NHashedString, bool) {
            return new NRenderObject();
        };
        GetSpriteMaker().sheetSize = [](NRenderObject*, int32_t& width, int32_t& height) {
            width = 16;
            height = 16;
            return true;
        };
    }

    void TearDown() override
    {
        for (NEntity* spawned : World().objects)
            DeleteEntity(spawned);
        GameplayTestFixture::TearDown();
        GetSpriteMaker() = mMaker;
    }

    NSpriteMaker mMaker;
};

TEST_F(BodyDrivenTest, AJumpSequenceFollowsTheVerticalSpeed)
{
    NEntity* jumper = SpawnXml("Jumper.ndd", R"(<J><Render/><Sprite Sheet="j.dds" Name="J"/><Anim>
  <Sequence Name="Air" Jump="true" StartPlaying="True"><Frame/><Frame/><Frame/><Frame/><Frame/></Sequence></Anim></J>)");
    ASSERT_NE(jumper, nullptr);
    World().bodies[jumper] = NBodyState();
    World().jumpSpeeds[jumper] = 10.0f;
    const NAnimSequence* air = GetComponent<NAnimComponent>(jumper)->FindSequence(Id("Air"));
    for (auto [speed, frame] : {std::pair{10.0f, 0}, std::pair{0.0f, 2}, std::pair{-10.0f, 4}})
    {
        World().bodies[jumper].Velocity = Vec3(0.0f, 0.0f, speed);
        EXPECT_EQ(air->GetFrameIndex(false), frame) << speed;
    }
}

TEST_F(BodyDrivenTest, AScrubbingSequenceAdvancesWithTheHorizontalSpeed)
{
    NEntity* runner = SpawnXml("Runner.ndd", R"(<R><Render/><Sprite Sheet="r.dds" Name="R"/><Anim>
  <Sequence Name="Run" Scrub="2" ScrubX="1" Duration="10" Loop="true" StartPlaying="True"><Frame/></Sequence></Anim></R>)");
    ASSERT_NE(runner, nullptr);
    World().bodies[runner].Velocity = Vec3(4.0f, 0.0f, 0.0f);
    const NAnimSequence* run = GetComponent<NAnimComponent>(runner)->FindSequence(Id("Run"));
    Step(0.5f);
    EXPECT_FLOAT_EQ(run->Position, 1.0f) << "twice real time";
    World().bodies[runner].Velocity = Vec3(-4.0f, 0.0f, 0.0f);
    Step(0.25f);
    EXPECT_FLOAT_EQ(run->Position, 0.5f) << "backwards";
    GetBodyServices().mirrorScale = [](NEntity*, Vec3& out) {
        out = Vec3(-1.0f, 1.0f, 1.0f);
        return true;
    };
    Step(0.25f);
    EXPECT_FLOAT_EQ(run->Position, 1.0f) << "a mirrored sprite moving left runs forwards";
}

// A ball 2.25 units above flat ground (its contact 2.25 below the render
// position) with size 1: scale 1.1 and opacity 1 / 1.21.
TEST_F(BodyDrivenTest, TheShadowGrowsAndFadesWithTheHeight)
{
    TestTransformSource floorSource;
    NCollisionTriMesh floor;
    floor.SetTransformSource(&floorSource);
    BuildFloor(floor);
    floor.TransformVertices();
    MakeBlocker(floor);
    NEntity* ball = SpawnXml("Ball.ndd", R"(<Ball><Shadow/></Ball>)");
    ASSERT_NE(ball, nullptr);
    NCollisionComponent* collision = CreateComponent<NCollisionComponent>(ball);
    collision->AddPrimitive(Id("Trace"), MakeSphere(0.5f).release());
    NShadowComponent* shadow = GetComponent<NShadowComponent>(ball);
    shadow->mPrimitiveName = Id("Trace");
    World().bodies[ball] = NBodyState();
    World().renders[ball].Position = Vec3(3.0f, 4.0f, 0.515f + 2.25f);

    const NMatrix world = shadow->ComputeShadowMatrix();
    EXPECT_NEAR(shadow->mScale, 1.1f, 1e-4f);
    EXPECT_NEAR(shadow->mOpacity, 0.826f, 1e-3f);
    EXPECT_NEAR(world.m[0], 1.1f, 1e-4f);
    EXPECT_NEAR(world.m[12], 3.0f, 1e-4f);
    EXPECT_NEAR(world.m[14], 0.5f, 1e-4f) << "the contact less the skin";

    shadow->SetFrozen(true);
    World().renders[ball].Position = Vec3(0.0f, 0.0f, 50.0f);
    NShaderParamAnswer answer;
    ASSERT_TRUE(shadow->AnswerShaderParam(Id("wvpMat"), answer));
    EXPECT_NEAR(answer.mMatrix.m[14], 0.5f, 1e-4f) << "frozen";
    shadow->SetFrozen(false);
    World().renders[ball].Position = Vec3(0.0f, 0.0f, 500.0f);
    shadow->ComputeShadowMatrix();
    EXPECT_EQ(shadow->mScale, 0.0f) << "no ground within 100 units";
}

// With "MRU" 2 and three spawn points, three spawns use three points before
// one comes round again; the spawned entity keeps its own z.
TEST_F(BodyDrivenTest, SpawnPointsTakeTurnsThroughTheRecentList)
{
    World().everyoneHasABody = true;
    Define("Imp.ndd", R"(<Imp><GUID GUID="assign"/><Delete/></Imp>)");
    NEntity* nest = SpawnXml("Nest.ndd", R"(<Nest><Delete/><Spawn Template="Imp" MaxSpawn="10" Tag="Spot" MRU="2"/></Nest>)");
    ASSERT_NE(nest, nullptr);
    for (int i = 0; i < 3; ++i)
    {
        const std::string file = "Spot" + std::to_string(i) + ".ndd";
        NEntity* spot = SpawnXml(file.c_str(), R"(<Spot><Tag><Tag Name="Spot"/></Tag></Spot>)");
        ASSERT_NE(spot, nullptr);
        World().bodies[spot].Position = Vec3(10.0f * static_cast<float>(i + 1), 0.0f, 0.0f);
    }
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i)
    {
        NEntity* imp = GetComponent<NSpawnComponent>(nest)->DoSpawn();
        ASSERT_NE(imp, nullptr);
        xs.push_back(World().bodies[imp].Position.x);
        EXPECT_EQ(World().bodies[imp].Velocity, Vec3(0.0f, -200.0f, 0.0f)) << "the default launch velocity";
    }
    EXPECT_NE(xs[0], xs[1]);
    EXPECT_NE(xs[1], xs[2]);
    EXPECT_NE(xs[0], xs[2]);
    EXPECT_EQ(xs[3], xs[0]);
    EXPECT_GT(xs[0], 0.0f);
}

TEST_F(BodyDrivenTest, TheAIsWalkDistanceRunsOut)
{
    NEntity* walker = SpawnXml("Walker.ndd", R"(<W><AI/></W>)");
    ASSERT_NE(walker, nullptr);
    NAIComponent* ai = GetComponent<NAIComponent>(walker);
    ai->SetMoveAttempt(Vec3(2.0f, 0.0f, 0.0f), false, 1.5f);
    World().previous[walker].Position = Vec3(0.0f, 0.0f, 0.0f);
    World().bodies[walker].Position = Vec3(1.0f, 5.0f, 0.0f);
    Step(0.1f);
    EXPECT_FLOAT_EQ(ai->MoveAttemptDist, 0.5f) << "only the part along the request counts";
    World().bodies[walker].Position = Vec3(2.0f, 5.0f, 0.0f);
    Step(0.1f);
    EXPECT_EQ(ai->MoveAttempt, Vec3());
    EXPECT_FLOAT_EQ(ai->MoveAttemptDist, -1.0f);
}
} // namespace
