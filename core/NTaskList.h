#pragma once
// The task list runs timed, self-finishing jobs (NTask) beside the tick
// manager; the application's cinematics are tasks. A task names the frame
// phases whose updates it takes (bits 1, 2, 4, as the tick groups), and the
// frame loop calls NTaskList::Update once per phase. Tasks run by ascending
// priority; each carries a hashed-name id, and a second task with an id
// already in the list is refused. A task that sets mFinished after an update
// is ended and deleted. While any task is blocking, the controls of blockable
// groups read as released.
//
// Tasks added while the list updates or ends tasks are queued and started
// right after, so one cinematic's End can start the next.
//
// Ownership: AddTask hands the task to the list, which deletes it after its
// End (or, when refused or discarded unstarted, without Begin or End). The one
// list is made on first use and deleted by the engine teardown.
//
// Threads: main thread only, no lock.

#include "core/NArray.h"
#include "core/NHashedString.h"

#include <cstdint>

class NTask
{
public:
    virtual ~NTask() = default;

    // Once, when the list accepts the task.
    virtual void Begin() = 0;
    // Once, before the list deletes the task; interrupted is true when the
    // list ends it before it finished.
    virtual void End(bool interrupted) = 0;
    // time and dt are the running time and step of the phase. The list does
    // not use the result.
    virtual bool Update(float time, float dt) = 0;
    // Asked right after Begin; false means the task is already done.
    virtual bool WantsUpdates() = 0;

    bool IsFinished() const { return mFinished != 0; }
    bool IsBlocking() const { return mBlocking != 0; }
    uint8_t GetPhaseMask() const { return mPhaseMask; }
    NHashedString GetDefaultId() const { return mDefaultId; }
    int32_t GetDefaultPriority() const { return mDefaultPriority; }

protected:
    NTask() = default;
    NTask(const NTask&) = delete;
    NTask& operator=(const NTask&) = delete;

    uint8_t mFinished = 0;         // set by the task when done; checked after each Update
    uint8_t mBlocking = 0;         // non-zero: NTaskList::IsBlocked answers true
    uint8_t mPhaseMask = 0;        // phases whose updates the task receives (bits 1, 2, 4)
    NHashedString mDefaultId;      // used when added without an id
    int32_t mDefaultPriority = 0;  // used when added with a negative priority
};

struct NTaskEntry
{
    NTask* mTask = nullptr;  // owned by the list
    NHashedString mId;       // the null name when fresh
    int32_t mPriority = 0;
};

class NTaskList
{
public:
    static NTaskList* GetInstance();
    // Engine teardown: deletes the list, which clears it first.
    static void DestroyInstance();

    ~NTaskList();
    NTaskList(const NTaskList&) = delete;
    NTaskList& operator=(const NTaskList&) = delete;

    // Hands task over. The null name as id means the task's default id, a
    // negative priority its default priority. A task without an id, or with
    // an id already in the list, is refused and deleted without Begin or End;
    // a task the list already holds is left alone. While the list updates,
    // the task is queued as given and added after.
    void AddTask(NTask* task, NHashedString id = gNullNameId, int32_t priority = -1);
    // Updates the tasks of phase (a single bit), ending and deleting each that
    // reports itself finished; then starts the queued tasks.
    void Update(uint8_t phase, float time, float dt);
    // Ends (interrupted) and deletes every task. The tasks queued meanwhile are
    // deleted unstarted with discardQueued, started otherwise. Called from a
    // task while the list walks its tasks, it runs once the walk is over.
    void EndAll(bool discardQueued);
    // EndAll that also discards the queue.
    void Clear();
    bool IsBlocked() const;
    // Looks at the started tasks only, not the queued ones.
    bool HasTask(NHashedString id) const;

private:
    NTaskList() = default;

    void QueueTask(NTask* task, NHashedString id, int32_t priority);
    void StartPending();
    void DiscardPending();
    // The queued tasks after a walk: a deferred EndAll, or StartPending.
    void FinishWalk(bool discardQueued);
    bool Owns(const NTask* task) const;

    NArray<NTaskEntry*> mTasks;    // owned entries, sorted by ascending priority
    NArray<NTaskEntry> mQueued;    // added while updating, as given, in order
    bool mUpdating = false;        // inside Update, EndAll or Clear
    bool mEndAllRequested = false; // EndAll was called during a walk
    bool mDiscardRequested = false; // ... and asked to discard the queue
};

// Ascending priority.
int CompareTaskPriority(NTaskEntry* const* first, NTaskEntry* const* second, void* user);
