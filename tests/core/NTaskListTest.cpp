/*
 * Checks the order and lifetime rules of the task list by letting ProbeTask objects append their
 * calls to one string, which is then compared as a whole. A test creates the string, then a
 * FreshTaskList, adds tasks through List, and runs Update or EndAll. The list owns the tasks given
 * to it and deletes those it refuses, ends or discards. The onUpdate and onEnd hooks call back
 * into the list during a walk, when adding and ending are held back until the walk is over.
 */
#include "core/NTaskList.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Every test starts and ends without a list. Declared after the record string,
// since the list's teardown still records.
struct FreshTaskList
{
    // Removes a list left over from before, so the first call of List in a test gets a new, empty
    // one.
    FreshTaskList() { NTaskList::DestroyInstance(); }
    ~FreshTaskList() { NTaskList::DestroyInstance(); }
};

NHashedString Id(const char* name)
{
    return NHashedString::FromText(name);
}

// Records "B<name>" for Begin, "U<name>" for Update, "E<name>1" or "E<name>0"
// for End (interrupted or not) and "D<name>" when deleted.
class ProbeTask : public NTask
{
public:
    // The string is held by reference and must outlive the task, whose destructor still writes to
    // it. The name doubles as the default id, and the default mask 2 matches Update calls for
    // phase 2.
    ProbeTask(std::string& calls, std::string name, uint8_t phaseMask = 2) : mCalls(calls), mName(std::move(name))
    {
        mPhaseMask = phaseMask;
        mDefaultId = Id(mName.c_str());
    }
    ~ProbeTask() override { Record("D"); }

    void Begin() override { Record("B"); }
    void End(bool interrupted) override
    {
        Record("E", interrupted ? "1" : "0");
        // The hook runs after the call is recorded, so whatever it sets off appears later in the
        // string.
        if (onEnd)
            onEnd();
    }
    bool Update(float, float) override
    {
        Record("U");
        // The flag only marks the task; the list ends and deletes it after Update has returned, so
        // the hook below still runs on a live object.
        if (finishOnUpdate)
            mFinished = 1;
        if (onUpdate)
            onUpdate();
        return true;
    }
    bool WantsUpdates() override { return wantsUpdates; }

    void SetBlocking(bool blocking) { mBlocking = blocking ? 1 : 0; }
    void SetFinished() { mFinished = 1; }
    void SetDefaults(NHashedString id, int32_t priority)
    {
        mDefaultId = id;
        mDefaultPriority = priority;
    }

    bool wantsUpdates = true;
    bool finishOnUpdate = false;
    std::function<void()> onUpdate;
    std::function<void()> onEnd;

private:
    void Record(const char* kind, const char* suffix = "")
    {
        if (!mCalls.empty())
            mCalls += ' ';
        mCalls += kind + mName + suffix;
    }

    std::string& mCalls;
    std::string mName;
};

NTaskList& List()
{
    return *NTaskList::GetInstance();
}

TEST(NTaskList, UpdatesByAscendingPriority)
{
    std::string calls;
    FreshTaskList fresh;
    // The higher number goes in first, so the order of adding cannot produce the expected result
    // by chance.
    List().AddTask(new ProbeTask(calls, "three"), gNullNameId, 3);
    List().AddTask(new ProbeTask(calls, "one"), gNullNameId, 1);
    calls.clear();
    List().Update(2, 1.0f, 0.1f);
    EXPECT_EQ(calls, "Uone Uthree");
}

TEST(NTaskList, OtherPhasesAreNotLookedAt)
{
    std::string calls;
    FreshTaskList fresh;
    auto* task = new ProbeTask(calls, "t", 2);
    List().AddTask(task);
    task->SetFinished();
    calls.clear();
    // Phases 1 and 4 do not match the task's mask of 2, so they neither update it nor remove it,
    // although it is already finished.
    List().Update(1, 0.0f, 0.0f);
    List().Update(4, 0.0f, 0.0f);
    EXPECT_EQ(calls, "");
    EXPECT_TRUE(List().HasTask(Id("t")));
    List().Update(2, 0.0f, 0.0f);
    // A task that was finished beforehand still gets one Update in its own phase before it is
    // ended.
    EXPECT_EQ(calls, "Ut Et0 Dt");
    EXPECT_FALSE(List().HasTask(Id("t")));
}

TEST(NTaskList, FinishedTaskEndsInSameCallAndNextStillUpdates)
{
    std::string calls;
    FreshTaskList fresh;
    auto* first = new ProbeTask(calls, "a");
    first->finishOnUpdate = true;
    List().AddTask(first, gNullNameId, 0);
    List().AddTask(new ProbeTask(calls, "b"), gNullNameId, 1);
    calls.clear();
    List().Update(2, 0.0f, 0.0f);
    // Removing a in the middle of the walk must not make the walk skip b.
    EXPECT_EQ(calls, "Ua Ea0 Da Ub");
}

TEST(NTaskList, TaskNotWantingUpdatesEndsInsideAddTask)
{
    std::string calls;
    FreshTaskList fresh;
    auto* task = new ProbeTask(calls, "x");
    task->wantsUpdates = false;
    // The task is begun, ended as not interrupted and deleted before AddTask returns, so the
    // pointer must not be used afterwards.
    List().AddTask(task);
    EXPECT_EQ(calls, "Bx Ex0 Dx");
    EXPECT_FALSE(List().HasTask(Id("x")));
}

TEST(NTaskList, RefusedTasksAreDeletedWithoutBeginOrEnd)
{
    std::string calls;
    FreshTaskList fresh;
    List().AddTask(new ProbeTask(calls, "dup"));

    struct
    {
        const char* name;
        NHashedString defaultId;
        NHashedString id;
    } cases[] = {
        {"noid", gNullNameId, gNullNameId}, // neither given nor default
        {"same", Id("other"), Id("dup")},   // the id is taken
        {"dup", Id("dup"), gNullNameId},    // the default id is taken
    };
    // In the second case the default id "other" is free, but a given id that is taken is refused
    // without falling back to it.
    for (const auto& test : cases)
    {
        calls.clear();
        auto* task = new ProbeTask(calls, test.name);
        task->SetDefaults(test.defaultId, 0);
        List().AddTask(task, test.id);
        // Only the deletion is recorded: a task that never began is not ended either.
        EXPECT_EQ(calls, std::string("D") + test.name);
    }
}

TEST(NTaskList, DefaultsApplyOnlyWhenNotGiven)
{
    std::string calls;
    FreshTaskList fresh;
    auto* late = new ProbeTask(calls, "late");
    late->SetDefaults(Id("late"), 9);
    auto* early = new ProbeTask(calls, "early");
    early->SetDefaults(Id("early"), 9);
    auto* middle = new ProbeTask(calls, "middle");
    middle->SetDefaults(Id("middle"), 5);
    List().AddTask(late);                       // default priority 9
    List().AddTask(early, Id("renamed"), 1);    // given id and priority
    List().AddTask(middle, gNullNameId, -7);    // negative: default 5
    EXPECT_TRUE(List().HasTask(Id("renamed")));
    EXPECT_FALSE(List().HasTask(Id("early")));
    calls.clear();
    // The priorities are now 1, 5 and 9, the reverse of the order in which the tasks were added.
    List().Update(2, 0.0f, 0.0f);
    EXPECT_EQ(calls, "Uearly Umiddle Ulate");
}

TEST(NTaskList, TaskAddedDuringUpdateStartsAfterIt)
{
    std::string calls;
    FreshTaskList fresh;
    auto* host = new ProbeTask(calls, "host");
    // Starts as true so that false afterwards proves the hook ran and did not see the new task.
    bool hadTaskDuringUpdate = true;
    host->onUpdate = [&] {
        // The host is updated again in the second call, and this check keeps it from adding
        // another task.
        if (List().HasTask(Id("next")))
            return;
        List().AddTask(new ProbeTask(calls, "next"), gNullNameId, 1);
        hadTaskDuringUpdate = List().HasTask(Id("next"));
    };
    List().AddTask(host, gNullNameId, 0);
    calls.clear();
    List().Update(2, 0.0f, 0.0f);
    EXPECT_FALSE(hadTaskDuringUpdate);
    // Priority 1 would come after the host in the same walk, yet the new task is only begun here
    // and gets its first update in the next call.
    EXPECT_EQ(calls, "Uhost Bnext");
    EXPECT_TRUE(List().HasTask(Id("next")));
    calls.clear();
    List().Update(2, 0.0f, 0.0f);
    EXPECT_EQ(calls, "Uhost Unext");
}

TEST(NTaskList, FirstQueuedTaskOfAnIdWins)
{
    std::string calls;
    FreshTaskList fresh;
    auto* host = new ProbeTask(calls, "host");
    host->finishOnUpdate = true;
    host->onUpdate = [&] {
        // Both tasks are queued during the walk and ids are checked when the queue is worked off.
        // By then the host has been ended and deleted; a begins, and b finds the id taken and is
        // deleted.
        List().AddTask(new ProbeTask(calls, "a"), Id("shared"));
        List().AddTask(new ProbeTask(calls, "b"), Id("shared"));
    };
    List().AddTask(host);
    calls.clear();
    List().Update(2, 0.0f, 0.0f);
    EXPECT_EQ(calls, "Uhost Ehost0 Dhost Ba Db");
}

TEST(NTaskList, EndAllStartsOrDiscardsTasksAddedFromEnd)
{
    for (const bool discard : {false, true})
    {
        std::string calls;
        FreshTaskList fresh;
        auto* task = new ProbeTask(calls, "a");
        // End runs inside EndAll, so q is queued. Without discard it begins once the others have
        // ended; with discard it is deleted without Begin.
        task->onEnd = [&] { List().AddTask(new ProbeTask(calls, "q")); };
        List().AddTask(task);
        calls.clear();
        List().EndAll(discard);
        EXPECT_EQ(calls, discard ? "Ea1 Da Dq" : "Ea1 Da Bq");
        EXPECT_EQ(List().HasTask(Id("q")), !discard);
    }
}

TEST(NTaskList, EndAllFromATaskRunsAfterTheWalk)
{
    std::string calls;
    FreshTaskList fresh;
    auto* quitter = new ProbeTask(calls, "a");
    quitter->onUpdate = [&] { List().EndAll(true); };
    List().AddTask(quitter, gNullNameId, 0);
    List().AddTask(new ProbeTask(calls, "b"), gNullNameId, 1);
    calls.clear();
    List().Update(2, 0.0f, 0.0f);
    // The request waits for the walk to finish, so b still gets its update. Both tasks then end
    // with the interrupted flag set.
    EXPECT_EQ(calls, "Ua Ub Ea1 Da Eb1 Db");
    EXPECT_FALSE(List().HasTask(Id("a")));
}

TEST(NTaskList, IsBlockedWhileABlockingTaskRuns)
{
    std::string calls;
    FreshTaskList fresh;
    EXPECT_FALSE(List().IsBlocked());
    auto* blocking = new ProbeTask(calls, "splash");
    blocking->SetBlocking(true);
    blocking->finishOnUpdate = true;
    List().AddTask(new ProbeTask(calls, "plain"));
    EXPECT_FALSE(List().IsBlocked());
    List().AddTask(blocking);
    EXPECT_TRUE(List().IsBlocked());
    // The blocking task finishes in this update and is removed, which lifts the block even though
    // the plain task is still running.
    List().Update(2, 0.0f, 0.0f);
    EXPECT_FALSE(List().IsBlocked());
}

TEST(NTaskList, TeardownEndsTasksAsInterrupted)
{
    std::string calls;
    {
        // The inner scope destroys the list while the string is still alive, so the calls made
        // during teardown can be read afterwards.
        FreshTaskList fresh;
        List().AddTask(new ProbeTask(calls, "a"));
        calls.clear();
    }
    EXPECT_EQ(calls, "Ea1 Da");
}

TEST(NTaskList, TaskAlreadyInListIsLeftAlone)
{
    std::string calls;
    FreshTaskList fresh;
    auto* task = new ProbeTask(calls, "a");
    List().AddTask(task);
    // Adding the same object again must not count as a refusal, because deleting it would leave
    // the list holding a dead task. The call changes nothing: no second Begin and no second id.
    List().AddTask(task, Id("second"));
    EXPECT_EQ(calls, "Ba");
    EXPECT_FALSE(List().HasTask(Id("second")));
}
} // namespace
