/*
 * Checks how named timers count down, fire, obey script commands and survive a reload. SpawnTimer
 * builds an entity with one timer whose elapse action writes a note, so Notes() shows when it
 * fired. Tests start the timer by script or by setting its entry directly, advance it with Step
 * and read back Remaining and Active. The last test deletes an entity with a GUID and spawns it
 * again, to see that the count goes on from the saved time.
 */
#include "components/NTimerComponent.h"

#include "data/NSaveMgr.h"
#include "entity/ComponentAccess.h"
#include "tests/components/GameplayTestFixture.h"

#include <gtest/gtest.h>

namespace
{
class NTimerComponentTest : public GameplayTestFixture
{
protected:
    // An entity with one timer "Tick" of the duration, whose elapse notes "elapsed".
    NTimerComponent* SpawnTimer(const char* duration, const char* looping)
    {
        // The outer Timer block is the component, the inner one a single timer in it.
        const std::string xml = std::string(R"(<Clock><Timer><Timer Name="Tick" Duration=")") + duration +
                                R"(" Looping=")" + looping +
                                R"("><OnElapsed><Action Text="note elapsed"/></OnElapsed></Timer></Timer></Clock>)";
        // One file per variant: the definition cache keeps what it read.
        const std::string file = std::string("Clock") + duration + looping + ".ndd";
        mEntity = SpawnXml(file.c_str(), xml);
        // Null when the spawn failed, so callers must check it before using mEntity.
        return mEntity != nullptr ? GetComponent<NTimerComponent>(mEntity) : nullptr;
    }

    NEntity* mEntity = nullptr;
};

TEST_F(NTimerComponentTest, StepsOfThreeTenthsOnATimerOfOneSecond)
{
    struct Case
    {
        const char* looping;
        std::vector<int> firingSteps; // 1-based
        float remainingAfterSeven;
        bool activeAfterSeven;
    };
    // Four steps take 1.0 to -0.2, and the duration is added back: 0.8. A looping timer runs on
    // through 0.5 and 0.2 to -0.1, fires at step 7 and holds 0.9; a single one stops at 0.8.
    for (const Case& c : {Case{"true", {4, 7}, 0.9f, true}, Case{"false", {4}, 0.8f, false}})
    {
        SCOPED_TRACE(c.looping);
        NTimerComponent* timers = SpawnTimer("1.0", c.looping);
        ASSERT_NE(timers, nullptr);
        Run("timer Self start Tick", mEntity->GetHandle());
        std::vector<int> fired;
        for (int step = 1; step <= 7; ++step)
        {
            // Cleared before each step, so a note found afterwards belongs to this step.
            Notes().clear();
            Step(0.3f);
            if (!Notes().empty())
                fired.push_back(step);
            if (step == 4)
            {
                EXPECT_NEAR(timers->FindOrInsert(Id("Tick")).Remaining, 0.8f, 1e-5f);
            }
        }
        EXPECT_EQ(fired, c.firingSteps);
        EXPECT_NEAR(timers->FindOrInsert(Id("Tick")).Remaining, c.remainingAfterSeven, 1e-5f);
        EXPECT_EQ(timers->FindOrInsert(Id("Tick")).Active, c.activeAfterSeven);
        Delete(mEntity);
    }
}

TEST_F(NTimerComponentTest, ALongStepFiresOnceAndKeepsTheOvershoot)
{
    NTimerComponent* timers = SpawnTimer("1.0", "true");
    ASSERT_NE(timers, nullptr);
    // The entry is a reference into the component, so writing to it starts the timer without a
    // script, and later steps show through it.
    NTimerEntry& entry = timers->FindOrInsert(Id("Tick"));
    entry.Active = true;
    entry.Remaining = 1.0f;
    // 1.0 minus 2.5 is -1.5. Two durations bring it back above zero, to 0.5, but the action runs
    // once.
    Step(2.5f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"elapsed"}));
    EXPECT_NEAR(entry.Remaining, 0.5f, 1e-5f);
    // A step far beyond the duration neither spins nor fires twice.
    Notes().clear();
    Step(1.0e9f);
    EXPECT_EQ(Notes().size(), 1u);
    // Remaining must end above zero; the full duration is allowed, for a step that lands exactly
    // on a multiple of it.
    EXPECT_GT(entry.Remaining, 0.0f);
    EXPECT_LE(entry.Remaining, 1.0f);
}

TEST_F(NTimerComponentTest, ScriptCommandsAndPauseKeepTheTime)
{
    NTimerComponent* timers = SpawnTimer("2.0", "false");
    ASSERT_NE(timers, nullptr);
    const NTimerEntry& entry = timers->FindOrInsert(Id("Tick"));
    const NHandle self = mEntity->GetHandle();
    Run("timer Self start Tick", self);
    Step(0.5f);
    Run("timer Self pause Tick", self);
    // The half second spent paused does not count: 2.0 less the first 0.5 leaves 1.5.
    Step(0.5f);
    EXPECT_FALSE(entry.Active);
    EXPECT_NEAR(entry.Remaining, 1.5f, 1e-5f);
    // A second pause switches the timer on again.
    Run("timer Self pause Tick", self);
    EXPECT_TRUE(entry.Active);
    Run("timer Self start Tick", self); // resumes, keeps the time
    EXPECT_NEAR(entry.Remaining, 1.5f, 1e-5f);
    // Unlike pause, stop puts the full duration back.
    Run("timer Self stop Tick", self);
    EXPECT_FALSE(entry.Active);
    EXPECT_NEAR(entry.Remaining, 2.0f, 1e-5f);
    Run("timer Self restart Tick", self);
    EXPECT_TRUE(entry.Active);
    // Uses up some time, so that reset has something to restore. Reset refills the timer and
    // leaves it running.
    Step(0.25f);
    Run("timer Self reset Tick", self);
    EXPECT_TRUE(entry.Active);
    EXPECT_NEAR(entry.Remaining, 2.0f, 1e-5f);
}

TEST_F(NTimerComponentTest, ANewDurationKeepsTheTimeRun)
{
    NTimerComponent* timers = SpawnTimer("2", "false");
    ASSERT_NE(timers, nullptr);
    NTimerEntry& entry = timers->FindOrInsert(Id("Tick"));
    entry.Remaining = 0.5f;
    NArray<NString> strings;
    // The timer had run 2 - 0.5 = 1.5 s. Loading a duration of 3 keeps that, which leaves 3 - 1.5
    // = 1.5.
    timers->Load(Node("Timer", {}, {Node("Timer", {{"Name", "Tick"}, {"Duration", "3"}})}), strings, false);
    EXPECT_FLOAT_EQ(entry.Remaining, 1.5f);
    EXPECT_FLOAT_EQ(entry.Duration, 3.0f);
}

TEST_F(NTimerComponentTest, ATimerWithoutDurationNeverCountsAndNamelessBlocksAreIgnored)
{
    // The first block has no name and is dropped, which leaves one timer. The second is active but
    // has a duration of 0, which adding durations could never bring above zero.
    NEntity* entity = SpawnXml("Idle.ndd", R"(<Idle><Timer><Timer Duration="1"/><Timer Name="Zero" Duration="0" Active="true"/></Timer></Idle>)");
    ASSERT_NE(entity, nullptr);
    NTimerComponent* timers = GetComponent<NTimerComponent>(entity);
    EXPECT_EQ(timers->GetTimers().GetCount(), 1u);
    Step(1.0f);
    EXPECT_FLOAT_EQ(timers->FindOrInsert(Id("Zero")).Remaining, 0.0f);
}

// Saved state holds one "Timer" block per entry in ascending name-id order;
// a reload merges it with the definition and counts on exactly where it was.
TEST_F(NTimerComponentTest, SaveAndReloadRestoreTheTimersExactly)
{
    const char* xml = R"(<Door><GUID GUID="51"/><Timer>
  <Timer Name="Close" Duration="2"><OnElapsed><Action Text="note closed"/></OnElapsed></Timer>
  <Timer Name="Alarm" Duration="5" Looping="true"/>
</Timer></Door>)";
    NEntity* door = SpawnXml("Door.ndd", xml);
    ASSERT_NE(door, nullptr);
    Run("timer Self start Close", door->GetHandle());
    Step(0.75f);
    Delete(door);

    const NDefNode& saved = NSaveMgr::GetInstance()->GetEntityState(0x51).mNode.FindChild(0, Id("Timer"));
    // Alarm was never started, yet it is saved as well.
    ASSERT_EQ(saved.GetChildCount(), 2u);
    EXPECT_LT(saved.GetChild(0).GetAttribute(Id("Name")).ToHashedString(),
              saved.GetChild(1).GetAttribute(Id("Name")).ToHashedString());

    NEntity* again = Spawn({"Door.ndd"});
    ASSERT_NE(again, nullptr);
    const NTimerEntry& close = GetComponent<NTimerComponent>(again)->FindOrInsert(Id("Close"));
    EXPECT_TRUE(close.Active);
    EXPECT_FLOAT_EQ(close.Remaining, 1.25f);
    EXPECT_FLOAT_EQ(close.Duration, 2.0f);
    // 1.25 less 1.0 leaves 0.25 and no note. The next step lands exactly on zero, which already
    // counts as elapsed; these quarters are exact in binary, so no rounding blurs the check.
    Step(1.0f);
    EXPECT_TRUE(Notes().empty());
    Step(0.25f);
    EXPECT_EQ(Notes(), (std::vector<std::string>{"closed"}));
}
} // namespace
