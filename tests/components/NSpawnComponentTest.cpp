/*
 * Checks when a spawner creates entities, how its limits hold and how it ranks spawn points.
 * Spawned entities land in World().objects, which the tests count and which Sweep shrinks the way
 * a death would. Step drives the autonomous countdown, while script text drives the spawn verb and
 * the canspawn condition. One test also deletes the spawner and spawns it again, to see that its
 * totals and handles survive in the save manager.
 */
#include "components/NSpawnComponent.h"

#include "components/NCamera.h"
#include "components/NCameraComponent.h"
#include "data/NSaveMgr.h"
#include "entity/ComponentAccess.h"
#include "entity/NDeleteComponent.h"
#include "entity/ScriptCondition.h"
#include "tests/components/GameplayTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// Owns what the spawners put into World().objects: an entity still listed there at the end of a
// test is deleted by TearDown.
class NSpawnComponentTest : public GameplayTestFixture
{
protected:
    void TearDown() override
    {
        // Spawned entities go first, before the base fixture takes down its own state.
        for (NEntity* spawned : World().objects)
            DeleteEntity(spawned);
        GameplayTestFixture::TearDown();
    }

    // The way the game's sweep deletes a dead object.
    static void Sweep(NEntity* entity)
    {
        // The entity leaves the list first, or TearDown would delete it a second time. Its follow
        // links are released while its components still exist.
        std::erase(World().objects, entity);
        NDeleteComponent::ReleaseFollowLinks(GetComponent<NDeleteComponent>(entity));
        DeleteEntity(entity);
    }
};

// The Delete block supplies the component whose links Sweep releases.
const char* kImp = R"(<Imp><GUID GUID="assign"/><Delete/></Imp>)";

TEST_F(NSpawnComponentTest, AnAutonomousSpawnerKeepsToItsLimitsAcrossAReload)
{
    Define("Imp.ndd", kImp);
    const char* spawner = R"(<Nest><GUID GUID="c1"/><Delete/>
  <Spawn Template="Imp" Autonomous="true" FirstSpawn="0.5" NextSpawn="1" MaxSpawn="2" MaxEver="3">
    <Event Name="OnSpawned"><Action Text="note spawned"/></Event></Spawn></Nest>)";
    Define("Nest.ndd", spawner);
    NEntity* nest = Spawn({"Nest.ndd"});
    ASSERT_NE(nest, nullptr);
    NSpawnComponent* spawn = GetComponent<NSpawnComponent>(nest);
    // 0.4 s is short of FirstSpawn at 0.5. The next step reaches 0.6 and spawns; the timer then
    // holds a full 1.0, so the 0.1 s overshoot is not carried over.
    Step(0.4f);
    EXPECT_TRUE(World().objects.empty());
    Step(0.2f);
    ASSERT_EQ(World().objects.size(), 1u);
    EXPECT_FLOAT_EQ(spawn->SpawnTimer, 1.0f);
    // These 2.5 s bring the second spawn after 1 s. A third would be due after 2 s but is held
    // back by MaxSpawn.
    for (int i = 0; i < 5; ++i)
        Step(0.5f);
    EXPECT_EQ(World().objects.size(), 2u) << "no more than two live";
    EXPECT_EQ(spawn->SpawnedHandles.GetCount(), 2u);
    EXPECT_FALSE(EvaluateConditionText(NString("canspawn"), nest->GetHandle(), NHandle()));
    Sweep(World().objects[0]);
    EXPECT_EQ(spawn->GetLiveCount(), 1u);
    // With one of two alive the countdown runs again from its full second: 0.5 s is not enough,
    // and the next 0.5 s brings the third spawn.
    Step(0.5f);
    EXPECT_EQ(spawn->NumEver, 2) << "the countdown stood still at the limit";
    Step(0.5f);
    EXPECT_EQ(spawn->NumEver, 3);
    EXPECT_EQ(Notes().size(), 3u);

    Delete(nest);
    const NDefNode& saved = NSaveMgr::GetInstance()->GetEntityState(0xC1).mNode.FindChild(0, Id("Spawn"));
    ASSERT_FALSE(saved.IsNull());
    NEntity* again = Spawn({"Nest.ndd"});
    ASSERT_NE(again, nullptr);
    NSpawnComponent* restored = GetComponent<NSpawnComponent>(again);
    EXPECT_EQ(restored->NumEver, 3);
    EXPECT_EQ(restored->SpawnedHandles.GetCount(), 2u);
    // With both survivors gone MaxSpawn no longer blocks, so only the restored total of 3 against
    // MaxEver keeps the next 5 s empty.
    Sweep(World().objects[0]);
    Sweep(World().objects[0]);
    for (int i = 0; i < 10; ++i)
        Step(0.5f);
    EXPECT_TRUE(World().objects.empty()) << "the fourth spawn never happens";
}

TEST_F(NSpawnComponentTest, TheVerbSpawnsAfterTheConditionAndWithoutMaxSpawnNothingRuns)
{
    Define("Imp.ndd", kImp);
    // The gate spawns on command only. The idle one is autonomous but names no MaxSpawn, which
    // counts as a limit of 0.
    NEntity* gate = SpawnXml("Gate.ndd", R"(<Gate><Delete/><Spawn Template="Imp" MaxSpawn="1"/></Gate>)");
    NEntity* idle = SpawnXml("Idle.ndd", R"(<Idle><Delete/><Spawn Template="Imp" Autonomous="true"/></Idle>)");
    ASSERT_TRUE(gate && idle);
    EXPECT_TRUE(EvaluateConditionText(NString("canspawn"), gate->GetHandle(), NHandle()));
    // The number asks for room for that many at once, and a limit of 1 has no room for two.
    EXPECT_FALSE(EvaluateConditionText(NString("canspawn 2"), gate->GetHandle(), NHandle()));
    Run("spawn Self", gate->GetHandle());
    EXPECT_EQ(World().objects.size(), 1u);
    EXPECT_FALSE(EvaluateConditionText(NString("canspawn"), gate->GetHandle(), NHandle()));
    Run("spawner Self disable", gate->GetHandle());
    EXPECT_FALSE(GetComponent<NSpawnComponent>(gate)->bActive);
    for (int i = 0; i < 5; ++i)
        Step(1.0f);
    EXPECT_EQ(World().objects.size(), 1u) << "MaxSpawn 0 never spawns";
}

// Counts from the definition and the saved state are held to what is there.
TEST_F(NSpawnComponentTest, CountsAreHeldToWhatTheDataHolds)
{
    // The list is sized from MRU, so a huge value is cut to the maximum and a negative one gives
    // an empty list.
    NEntity* greedy = SpawnXml("Greedy.ndd", R"(<Greedy><Spawn MRU="2000000000"/></Greedy>)");
    ASSERT_NE(greedy, nullptr);
    EXPECT_EQ(GetComponent<NSpawnComponent>(greedy)->RecentSpawnPoints.GetCount(),
              static_cast<uint32_t>(NSpawnComponent::kMaxRecentSpawnPoints));
    NEntity* negative = SpawnXml("Negative.ndd", R"(<Negative><Spawn MRU="-4"/></Negative>)");
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(GetComponent<NSpawnComponent>(negative)->RecentSpawnPoints.GetCount(), 0u);

    NSpawnComponent spawn;
    NArray<NString> strings;
    // The block claims a billion handles but has only two attributes, so the list must not grow to
    // the claimed size.
    spawn.Load(Node("Spawn", {}, {Node("EZNode", {{"NumSpawnedHandles", "1000000000"}, {"SpawnedHandles[0]", "000000c1"}})}),
               strings, true);
    EXPECT_LE(spawn.SpawnedHandles.GetCount(), 2u);
}

TEST_F(NSpawnComponentTest, SpawnPointsScoreByScreenDistanceAndSide)
{
    NCamera camera(60.0f, 1.0f, 0.01f, 1000.0f);
    NEntity* player = SpawnXml("Player.ndd", R"(<Player><Cam/><Spatial/><Facing Facing="right"/></Player>)");
    NEntity* near = SpawnXml("Near.ndd", R"(<Near><Spatial><Position><Vector X="100"/></Position></Spatial></Near>)");
    NEntity* far = SpawnXml("Far.ndd", R"(<Far><Spatial><Position><Vector X="-150"/></Position></Spatial></Far>)");
    NEntity* farther =
        SpawnXml("Farther.ndd", R"(<Farther><Spatial><Position><Vector X="-200"/></Position></Spatial></Farther>)");
    ASSERT_TRUE(player && near && far && farther);
    GetComponent<NCameraComponent>(player)->SetCamera(&camera);
    World().player = player->GetHandle();
    // A result of -1 prefers the first argument and 1 the second. The near point is 100 from x 0,
    // inside the limit of 136; the far ones are at 150 and 200, outside it.
    const NSpawnWeights defaults;
    // Off screen (more than 136 from the camera's x) wins over distance.
    EXPECT_EQ(CompareSpawnPoints(far, near, defaults), -1);
    EXPECT_EQ(CompareSpawnPoints(near, far, defaults), 1);
    // Same side of the limit and of the player: the nearer one wins.
    EXPECT_EQ(CompareSpawnPoints(far, farther, defaults), -1);
    EXPECT_EQ(CompareSpawnPoints(farther, far, defaults), 1);
    // Equal scores never compare as equal.
    EXPECT_EQ(CompareSpawnPoints(far, far, defaults), -1);
    // Without a player, only the order of the candidates remains.
    World().player = NHandle();
    // The same pair in the same order gave 1 while there was a player; now the first argument
    // simply wins.
    EXPECT_EQ(CompareSpawnPoints(near, far, defaults), -1);
}
} // namespace
