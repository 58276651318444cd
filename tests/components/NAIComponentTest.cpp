/*
 * Spawns entities whose AI block is written as inline XML, advances game time with Step and checks
 * which behaviour was picked and when its actions ran. An action text of "note x" puts x into the
 * Notes() list, so that list shows the order and timing of the actions. A first step only chooses
 * a behaviour and the following step starts its actions, which is why tests that look at timing
 * begin with an extra step. Other tests drive the component through script commands or read its
 * fields directly.
 */
#include "components/NAIComponent.h"

#include "components/NRNGComponent.h"
#include "data/NSaveMgr.h"
#include "entity/ComponentAccess.h"
#include "tests/components/GameplayTestFixture.h"

#include <gtest/gtest.h>

namespace
{
using NAIComponentTest = GameplayTestFixture;

// The weights add up to 4, so Light covers the chances up to 1/4 = 0.25 and Heavy the rest.
const char* kTwoBehaviors = R"(<BehaviorSet>
  <Behavior Name="Light" Weight="1"><Action Text="note light"/></Behavior>
  <Behavior Name="Heavy" Weight="3"><Action Text="note heavy"/></Behavior>
</BehaviorSet>)";

TEST_F(NAIComponentTest, WithoutAGeneratorTheFirstBehaviourIsChosen)
{
    NEntity* brute = SpawnXml("Brute.ndd", std::string("<Brute><AI>") + kTwoBehaviors + "</AI></Brute>");
    ASSERT_NE(brute, nullptr);
    for (int i = 0; i < 6; ++i)
        Step(0.1f);
    for (const std::string& note : Notes())
        EXPECT_EQ(note, "light");
    // The loop above also passes on an empty list, so this check proves that a behaviour ran at
    // all.
    EXPECT_FALSE(Notes().empty());
}

TEST_F(NAIComponentTest, AGeneratorPicksByCumulativeChance)
{
    NEntity* brute =
        SpawnXml("Rolled.ndd", std::string(R"(<Brute><RNG><Rand Name="Brain" Seed="7"/></RNG><AI RNG="Brain">)") +
                                   kTwoBehaviors + "</AI></Brute>");
    ASSERT_NE(brute, nullptr);
    // Seeded like the entity's "Brain" generator, this twin stays in step with it only while each
    // choice takes exactly one draw. No Step runs here, since a choice made there could use up a
    // draw.
    NMersenneTwister reference(7, 0, 0);
    NAIComponent* ai = GetComponent<NAIComponent>(brute);
    for (int i = 0; i < 20; ++i)
    {
        ai->ChooseBehavior();
        // Dividing the 32-bit draw by 2^32 gives a chance from 0 to 1. A draw of 1073741824 gives
        // exactly 0.25, which still counts as Light.
        const float r = static_cast<float>(reference.Next() / 4294967296.0);
        EXPECT_EQ(ai->MyBehaviorIndex, r <= 0.25f ? 0 : 1) << r;
    }
}

TEST_F(NAIComponentTest, WaitsSpreadTheStepsOverGameTime)
{
    NEntity* guard = SpawnXml("Guard.ndd", R"(<Guard><AI><BehaviorSet><Behavior Weight="1">
  <Action Text="note first"/><Action Text="note second"/><Wait Time="1"/><Action Text="note third"/>
  <Wait Time="-1"/><Action Text="note released"/>
</Behavior></BehaviorSet></AI></Guard>)");
    ASSERT_NE(guard, nullptr);
    Step(0.1f); // chooses
    Step(0.1f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"first", "second"}));
    // The step that reaches the wait already counts towards it: 0.1 plus these 0.8 makes 0.9 of
    // the 1 second, so "third" is still held back. The 0.11 below brings it to 1.01.
    for (int i = 0; i < 8; ++i)
        Step(0.1f);
    EXPECT_EQ(Notes().size(), 2u);
    Step(0.11f); // one second after "second"
    EXPECT_EQ(Notes().back(), "third");
    for (int i = 0; i < 10; ++i)
        Step(0.5f);
    EXPECT_EQ(Notes().back(), "third") << "a negative wait holds the behaviour";
    // The command replaces the endless wait with one of 0, so the next step goes on to the
    // following action.
    Run("ai Self wait 0", guard->GetHandle());
    Step(0.1f);
    EXPECT_EQ(Notes().back(), "released");
}

// Weights adding up to 0 pick nothing; the AI keeps counting and choosing.
TEST_F(NAIComponentTest, WeightsAddingUpToZeroPickNothing)
{
    NEntity* idle = SpawnXml("Idle.ndd", R"(<Idle><RNG><Rand Name="B" Seed="1"/></RNG><AI RNG="B"><BehaviorSet>
  <Behavior Weight="0"><Action Text="note never"/></Behavior></BehaviorSet></AI></Idle>)");
    ASSERT_NE(idle, nullptr);
    for (int i = 0; i < 5; ++i)
        Step(0.1f);
    EXPECT_EQ(GetComponent<NAIComponent>(idle)->MyBehaviorIndex, -1);
    EXPECT_TRUE(Notes().empty());
    // The same rule without a generator: the first behaviour is not taken when the weights add up
    // to 0.
    NEntity* still = SpawnXml("Still.ndd", R"(<Idle><AI><BehaviorSet>
  <Behavior Weight="0"><Action Text="note never"/></Behavior></BehaviorSet></AI></Idle>)");
    ASSERT_NE(still, nullptr);
    Step(0.1f);
    EXPECT_EQ(GetComponent<NAIComponent>(still)->MyBehaviorIndex, -1);
}

TEST_F(NAIComponentTest, ScriptDrivesBehavioursMovesAndSets)
{
    NEntity* scout = SpawnXml("Scout.ndd", R"(<Scout><Facing Facing="left"/><AI><BehaviorSet>
  <Behavior Name="Patrol" Weight="1"><Wait Time="-1"/></Behavior>
  <Behavior Name="Call" Weight="1"><Action Text="note calling"/>
    <BehaviorSet><Behavior Name="Other" Weight="1"><Action Text="note other set"/><Wait Time="-1"/></Behavior></BehaviorSet>
    <Action Text="note never runs"/></Behavior>
</BehaviorSet></AI></Scout>)");
    ASSERT_NE(scout, nullptr);
    NAIComponent* ai = GetComponent<NAIComponent>(scout);
    const NHandle self = scout->GetHandle();
    Step(0.1f);
    EXPECT_EQ(ai->MyBehaviorIndex, 0);
    Run("ai Self runbehavior Missing", self);
    EXPECT_EQ(ai->MyBehaviorIndex, 0) << "an unknown name falls back to a weighted choice";
    Run("ai Self runbehavior Call", self);
    Step(0.1f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"calling"}));
    // Reaching the nested set only marks the set as dirty and ends the step. The next step already
    // runs the first action of the new set.
    EXPECT_TRUE(ai->bDirtySet);
    Step(0.1f);
    EXPECT_EQ(Notes().back(), "other set");

    // The scout faces left, so forward is -x: speed 3 gives -3 and the second number is the
    // distance. Backward turns the sign round.
    Run("ai Self walk forward 3 2.5", self);
    EXPECT_EQ(ai->MoveAttempt, Vec3(-3.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(ai->MoveAttemptDist, 2.5f);
    Run("ai Self jump backward 2", self);
    EXPECT_EQ(ai->MoveAttempt, Vec3(2.0f, 0.0f, 0.0f));
    EXPECT_TRUE(ai->bJumpAttempt);
    Run("ai Self stop", self);
    EXPECT_EQ(ai->MoveAttempt, Vec3());
    Run("ai Self sleep", self);
    EXPECT_TRUE(ai->bFakingNonSentience);
    Run("ai Self kill", self);
    EXPECT_TRUE(ai->bDead);
    Notes().clear();
    // The current set is the nested one, whose only behaviour would note "other set", so an empty
    // list shows that nothing ran after the sleep and kill commands.
    Run("ai Self choosebehavior", self);
    Step(0.1f);
    EXPECT_TRUE(Notes().empty());
}

TEST_F(NAIComponentTest, SavedStateRestoresTheRunningBehaviour)
{
    Define("Sentry.ndd", R"(<Sentry><GUID GUID="b1"/><AI SuppressUntilVisible="false"><BehaviorSet>
  <Behavior Weight="1"><Action Text="note a"/><Wait Time="2"/><Action Text="note b"/></Behavior>
</BehaviorSet></AI></Sentry>)");
    NEntity* sentry = Spawn({"Sentry.ndd"});
    ASSERT_NE(sentry, nullptr);
    Step(0.1f);
    // The first step chose; this one notes "a" and takes 0.5 off the wait of 2. That leaves 1.5
    // seconds and tag 2, the action after the wait, to be restored.
    Step(0.5f);
    Delete(sentry);
    NEntity* again = Spawn({"Sentry.ndd"});
    ASSERT_NE(again, nullptr);
    const NAIComponent* ai = GetComponent<NAIComponent>(again);
    EXPECT_EQ(ai->MyBehaviorIndex, 0);
    EXPECT_EQ(ai->MyBehaviorTagIndex, 2);
    EXPECT_FLOAT_EQ(ai->WaitTime, 1.5f);
    Notes().clear();
    Step(1.4f);
    EXPECT_TRUE(Notes().empty());
    Step(0.2f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"b"}));
}

TEST_F(NAIComponentTest, SuppressedUntilVisibleWithoutACamera)
{
    NEntity* lurker = SpawnXml("Lurker.ndd", R"(<Lurker><AI SuppressUntilVisible="true"><BehaviorSet>
  <Behavior Weight="1"><Action Text="note awake"/></Behavior></BehaviorSet></AI></Lurker>)");
    ASSERT_NE(lurker, nullptr);
    // Two steps would be enough to choose and to note "awake" if the AI were not held back.
    Step(0.1f);
    Step(0.1f);
    EXPECT_TRUE(Notes().empty());
    EXPECT_FALSE(GetComponent<NAIComponent>(lurker)->bHasBeenVisible);
}
} // namespace
