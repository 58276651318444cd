#pragma once
// Tickables and the tick manager. Objects that run every frame derive from
// NTickable and join tick groups named by single bits: kFrameGroup runs once
// per frame before the fixed steps, kFixedStepGroup once per fixed step,
// kLateGroup once per frame after them; a mask may name several. One NTickMgr::Tick of a mask runs,
// group by group in ascending bit order and by ascending priority within a
// group, every member's Tick, then every member's LateTick, and then gives the
// tickables created during that tick a zero-length Tick and LateTick of their
// own, round after round until no new ones appear. When a tickable has joined a
// live list since the last sort, a tick first sorts every group's list as the
// array's quicksort does, which does not keep the order of equal priorities:
// replays depend on the order it leaves.
//
// Tickables may be created and destroyed while the manager ticks: a new one
// waits in its group's pending list, a destroyed one leaves a null slot that
// the next post-tick pass of its group removes, and which the sorts until then
// meet where it stands. Each tickable knows its slot in each group, so taking
// one out costs the same whatever the count: outside a tick its slot is marked
// left, and the group closes those slots, keeping the order, before its list
// is sorted or walked, or once they are half of it.
//
// Ownership: the manager never owns tickables; a tickable registers itself on
// construction and unregisters on destruction. The one manager is made on
// first use and deleted by the engine teardown (DestroyInstance); a later use
// makes a fresh, empty one, and tickables still alive then are not told.
//
// Threads: main thread only, no lock. Ticks never nest.

#include "core/NArray.h"
#include "core/NTreeMap.h"

#include <cstdint>

// The tick groups, one bit each; the frame loop ticks them in this order. The
// task list's phases use the same bits.
inline constexpr uint8_t kFrameGroup = 1;     // once per frame, before the fixed steps
inline constexpr uint8_t kFixedStepGroup = 2; // once per fixed step
inline constexpr uint8_t kLateGroup = 4;      // once per frame, after the fixed steps
// Actors and most ticking components: every fixed step and the late update.
inline constexpr uint8_t kFixedAndLateGroups = kFixedStepGroup | kLateGroup;

class NTickable
{
public:
    virtual ~NTickable();

    // dt in seconds; mask is the mask of the running NTickMgr::Tick, which
    // tells a member of several groups which phase this is.
    virtual void Tick(float dt, uint8_t mask) = 0;
    virtual void LateTick(float dt, uint8_t mask) = 0;

    uint8_t GetGroupMask() const { return mGroupMask; }
    int32_t GetTickPriority() const { return mTickPriority; }
    bool IsPaused() const { return mPaused != 0; }
    // A paused tickable stays registered but receives neither call.
    void SetPaused(bool paused) { mPaused = paused ? 1 : 0; }

protected:
    // Registers with the manager in the groups of groupMask, priority 0. A
    // subclass may set mTickPriority in its constructor: the order is settled
    // when the next tick starts.
    explicit NTickable(uint8_t groupMask);
    NTickable(const NTickable&) = delete;
    NTickable& operator=(const NTickable&) = delete;

    uint8_t mGroupMask;       // bits 1, 2, 4
    int32_t mTickPriority = 0; // ascending within a group
    uint8_t mPaused = 0;      // non-zero: skipped by the manager

private:
    friend struct NTickGroup;

    uint32_t mSlots[3]; // per group (bits 1, 2, 4): its place in the group's lists
};

struct NTickGroup
{
    static constexpr uint32_t kNoSlot = UINT32_MAX;
    static constexpr uint32_t kPendingSlot = 0x80000000u; // with the index in mPending

    explicit NTickGroup(uint32_t slot);

    // Joins the live list, or the pending one while the lists are walked.
    void Join(NTickable* tickable, bool pending);
    // Empties the tickable's slot: nulls it while ticking, else marks it left;
    // nothing when it is not in this group.
    void Leave(NTickable* tickable, bool ticking);
    // Drops the live list's slots left outside a tick, and its null slots too
    // unless keepNulls, keeping the order; then renumbers.
    void CloseHoles(bool keepNulls);
    // Tells each live member its place, after the list was reordered.
    void Renumber();

    const uint32_t mSlot;        // which of a tickable's slots is this group's
    NArray<NTickable*> mLive;    // the members that tick; null or left slots where some left
    NArray<NTickable*> mPending; // joined during a tick, not yet ticked
    uint32_t mNulls = 0;         // null slots in mLive
    uint32_t mLeft = 0;          // slots in mLive left outside a tick
};

// Leaves lists of tickables in the order QuickSort with CompareTickPriority
// leaves them, null entries included, in steps that grow with the count times
// the number of distinct priorities, where the quicksort alone takes the count
// squared over equal priorities. Keeps its scratch storage, so a sort no longer
// than an earlier one asks the heap for nothing.
class NTickSorter
{
public:
    NTickSorter();
    void Sort(NTickable** items, uint32_t count);

private:
    class Partition;
    struct PriorityCount
    {
        int32_t priority;
        uint32_t count; // entries of a range of the sort with this priority
    };

    NArray<int32_t> mPriorities;   // of the list's entries, sorted
    NArray<PriorityCount> mCounts; // one for each priority, ascending
};

class NTickMgr
{
public:
    // The post-tick pass stops after this many rounds of newly created
    // tickables; the ones still waiting get their zero tick in the next pass.
    static constexpr int kMaxPostTickRounds = 1000;

    static NTickMgr* GetInstance();
    // Engine teardown: deletes the manager and its groups.
    static void DestroyInstance();

    ~NTickMgr();
    NTickMgr(const NTickMgr&) = delete;
    NTickMgr& operator=(const NTickMgr&) = delete;

    // Adds tickable to each group of mask; a mask without the bits 1, 2 or 4
    // registers nothing.
    void Register(NTickable* tickable, uint8_t mask);
    // Takes tickable out of each group of mask; nothing when it is not there.
    void Unregister(NTickable* tickable, uint8_t mask);
    // Runs one tick of the groups in mask.
    void Tick(float dt, uint8_t mask);

private:
    NTickMgr();

    // Sorts every group's live list when one grew; closes the left slots of
    // the groups in mask, which are walked next.
    void SortGroups(uint8_t mask);
    void TickAll(float dt, uint8_t mask);
    void LateTickAll(float dt, uint8_t mask);
    void PostTick(uint8_t mask);
    // Moves the pending members of the groups in mask into their live lists
    // (dropping null slots there first) and lists them in out; returns how many.
    uint32_t TakePending(uint8_t mask, NArray<NTickable*>& out);

    NTreeMap<int32_t, NTickGroup*> mGroups;   // exactly kFrameGroup, kFixedStepGroup, kLateGroup
    bool mDirty = false;                      // a tickable joined a live list since the last sort
    bool mTicking = false;                    // inside Tick
    bool mInPostTick = false;                 // inside the post-tick pass
    NArray<NTickable*> mDestroyedInPostTick;  // unregistered during this post-tick pass
    NArray<NTickable*> mTaken;                // the post-tick pass's round
    NTickSorter mSorter;
};

// Ascending priority; a null entry is equal to every entry.
int CompareTickPriority(NTickable* const* first, NTickable* const* second, void* user);
