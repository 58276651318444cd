/*
 * Runs a priority-sorted list of jobs and puts off changes asked for while it walks them. AddTask
 * begins a task and keeps it if it wants updates, Update steps the tasks of one phase and drops
 * the finished ones, and EndAll interrupts whatever is left. Both walks set mUpdating: meanwhile
 * additions go to mQueued and a nested EndAll only leaves a request. They finish in FinishWalk,
 * which carries out that request or else starts or deletes the queue.
 */
#include "core/NTaskList.h"

#include "core/NSingletonSlot.h"

#include <utility>

namespace
{
NSingletonSlot<NTaskList> gTaskList;

void SortByPriority(NArray<NTaskEntry*>& tasks)
{
    QuickSort(tasks.GetItems(), tasks.GetCount(), CompareTaskPriority, nullptr);
}
} // namespace

NTaskList* NTaskList::GetInstance()
{
    return gTaskList.GetOrCreate([] { return new NTaskList(); });
}

void NTaskList::DestroyInstance()
{
    gTaskList.Destroy();
}

NTaskList::~NTaskList()
{
    Clear();
}

void NTaskList::AddTask(NTask* task, NHashedString id, int32_t priority)
{
    if (mUpdating)
    {
        QueueTask(task, id, priority);
        return;
    }
    if (task == nullptr || Owns(task))
        return;
    if (id == gNullNameId)
        id = task->GetDefaultId();
    if (priority < 0)
        priority = task->GetDefaultPriority();
    // Checked after the default id is filled in, so a task added without an id can still be
    // refused as a duplicate.
    if (id == gNullNameId || HasTask(id))
    {
        // Callers hand their task over and keep no reference to it.
        delete task;
        return;
    }

    // During Begin the task is not in mTasks yet: HasTask does not report its id and IsBlocked
    // ignores it.
    task->Begin();
    if (task->WantsUpdates())
    {
        mTasks.Add(new NTaskEntry{task, id, priority});
        SortByPriority(mTasks);
    }
    else
    {
        task->End(false);
        delete task;
    }
}

void NTaskList::Update(uint8_t phase, float time, float dt)
{
    mUpdating = true;
    // The count is read afresh: a finished entry's successor moves into its slot.
    for (uint32_t i = 0; i < mTasks.GetCount();)
    {
        NTaskEntry* entry = mTasks[i];
        NTask* task = entry->mTask;
        // The finished flag is read only after an update in one of the task's own phases: a task
        // with mask 2 that finishes during phase 1 stays until the next phase 2 call.
        if ((task->GetPhaseMask() & phase) != 0)
        {
            task->Update(time, dt);
            if (task->IsFinished())
            {
                task->End(false);
                delete task;
                delete entry;
                mTasks.RemoveAt(i);
                continue;
            }
        }
        ++i;
    }
    // Cleared before FinishWalk, or the AddTask calls of StartPending would put the tasks back
    // into the queue.
    mUpdating = false;
    FinishWalk(false);
}

void NTaskList::EndAll(bool discardQueued)
{
    if (mUpdating)
    {
        // Requests made during one walk merge into one; a single caller asking to discard decides
        // for all.
        mEndAllRequested = true;
        mDiscardRequested = mDiscardRequested || discardQueued;
        return;
    }
    mUpdating = true;
    // Taken out first, so what a task's End asks of the list never meets an
    // entry that is already gone.
    NArray<NTaskEntry*> ending = std::move(mTasks);
    for (NTaskEntry* entry : ending)
    {
        entry->mTask->End(true);
        delete entry->mTask;
        delete entry;
    }
    mUpdating = false;
    FinishWalk(discardQueued);
}

void NTaskList::Clear()
{
    EndAll(true);
}

bool NTaskList::IsBlocked() const
{
    for (const NTaskEntry* entry : mTasks)
    {
        if (entry->mTask->IsBlocking())
            return true;
    }
    return false;
}

bool NTaskList::HasTask(NHashedString id) const
{
    for (const NTaskEntry* entry : mTasks)
    {
        if (entry->mId == id)
            return true;
    }
    return false;
}

void NTaskList::QueueTask(NTask* task, NHashedString id, int32_t priority)
{
    if (task != nullptr && !Owns(task))
        mQueued.Add(NTaskEntry{task, id, priority});
}

void NTaskList::StartPending()
{
    // Emptied first: AddTask returns early for a task that Owns still finds in mQueued, neither
    // starting nor deleting it.
    NArray<NTaskEntry> pending = std::move(mQueued);
    for (const NTaskEntry& entry : pending)
        AddTask(entry.mTask, entry.mId, entry.mPriority);
}

void NTaskList::DiscardPending()
{
    NArray<NTaskEntry> pending = std::move(mQueued);
    for (const NTaskEntry& entry : pending)
        delete entry.mTask;
}

void NTaskList::FinishWalk(bool discardQueued)
{
    if (mEndAllRequested)
    {
        const bool discard = discardQueued || mDiscardRequested;
        // Reset before EndAll, which itself ends in FinishWalk: a request still set would make the
        // two call each other without end.
        mEndAllRequested = false;
        mDiscardRequested = false;
        EndAll(discard);
    }
    else if (discardQueued)
    {
        DiscardPending();
    }
    else
    {
        StartPending();
    }
}

// Searches the queue too, so a task added twice during a walk is queued once.
bool NTaskList::Owns(const NTask* task) const
{
    for (const NTaskEntry* entry : mTasks)
    {
        if (entry->mTask == task)
            return true;
    }
    for (const NTaskEntry& entry : mQueued)
    {
        if (entry.mTask == task)
            return true;
    }
    return false;
}

int CompareTaskPriority(NTaskEntry* const* first, NTaskEntry* const* second, void*)
{
    // Compared rather than subtracted, since the difference of two int32_t values can overflow.
    // Priorities 2 and 7 give -1, so 2 runs first.
    const int32_t a = (*first)->mPriority;
    const int32_t b = (*second)->mPriority;
    return a < b ? -1 : (a > b ? 1 : 0);
}
