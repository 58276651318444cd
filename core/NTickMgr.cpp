#include "core/NTickMgr.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "core/TextFormat.h"

#include <algorithm>
#include <cinttypes>
#include <iterator>
#include <utility>

namespace
{
NSingletonSlot<NTickMgr> gTickMgr;

constexpr int32_t kGroupBits[] = {kFrameGroup, kFixedStepGroup, kLateGroup};
constexpr uint8_t kAllGroups = kFrameGroup | kFixedStepGroup | kLateGroup;

// Marks a live slot left outside a tick: as far as the order goes the
// tickable is gone from the list at once. One left during a tick is null and
// stays in the list, for the sorts too, until the group's post-tick pass.
alignas(NTickable) char gLeftSlotMark;
NTickable* LeftSlot()
{
    return reinterpret_cast<NTickable*>(&gLeftSlotMark);
}

// Diagnostics only: they go to the log file and the debug output.
void ReportMidPostTick(const NTickable* tickable, bool creating)
{
    if (!NCoreApp::ShouldLog())
        return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(tickable);
    WriteLogLine(creating ? FormatTempString("Creating tickable 0x%08" PRIxPTR " mid-post-tick!", address)
                    : FormatTempString("Destroying tickable 0x%08" PRIxPTR " mid-post-tick!", address));
}

// Visits the groups named in mask, in ascending bit order.
template <typename Visit>
void ForEachGroup(NTreeMap<int32_t, NTickGroup*>& groups, uint8_t mask, Visit&& visit)
{
    for (auto* node = groups.GetFirst(); node; node = node->Successor())
    {
        if ((node->GetKey() & mask) != 0)
            visit(*node->GetValue());
    }
}

// Calls Tick or LateTick on each entry that is neither null, paused nor
// destroyed during the current post-tick pass.
void CallEach(const NArray<NTickable*>& list, void (NTickable::*call)(float, uint8_t), float dt, uint8_t mask,
              const NArray<NTickable*>& destroyed)
{
    // The count is read afresh at each step.
    for (uint32_t i = 0; i < list.GetCount(); ++i)
    {
        NTickable* tickable = list[i];
        if (tickable && !destroyed.Contains(tickable) && !tickable->IsPaused())
            (tickable->*call)(dt, mask);
    }
}

// A range of the sort's priority counts: entries first .. end - 1, each count
// above 0. Null entries are not counted.
struct CountedRange
{
    uint32_t first;
    uint32_t end;
};
} // namespace

// The quicksort's partition step, skipped when nothing in the range compares
// below the pivot: the step would then only swap the pivot to the end and on
// to the front. A step that does partition leaves each part fewer distinct
// priorities than the range had, so the partitions walk each entry at most
// once per distinct priority, and the skipped steps cost one each.
class NTickSorter::Partition
{
public:
    explicit Partition(NArray<PriorityCount>& counts) : mCounts(counts) {}

    uint32_t operator()(NTickable** items, uint32_t count, CountedRange& before, CountedRange& after)
    {
        NTickable* pivot = items[count / 2];
        // Null compares equal to all, and no entry compares below the least priority.
        if (pivot == nullptr || pivot->GetTickPriority() == mCounts[after.first].priority)
        {
            std::swap(items[count / 2], items[count - 1]);
            std::swap(items[0], items[count - 1]);
            if (pivot != nullptr)
                TakeLeast(after);
            return 0;
        }
        const uint32_t store = QuickSortPartition(items, count, CompareTickPriority, nullptr);
        // Every entry below the pivot went before it, the rest but the pivot after.
        const PriorityCount* split = std::lower_bound(
            mCounts.begin() + after.first, mCounts.begin() + after.end, pivot->GetTickPriority(),
            [](const PriorityCount& entry, int32_t priority) { return entry.priority < priority; });
        before = {after.first, uint32_t(split - mCounts.begin())};
        after.first = before.end;
        TakeLeast(after);
        return store;
    }

private:
    // The range lost an entry of its least priority.
    void TakeLeast(CountedRange& range)
    {
        if (--mCounts[range.first].count == 0)
            ++range.first;
    }

    NArray<PriorityCount>& mCounts;
};

NTickSorter::NTickSorter()
{
    mPriorities.SetFixed(true);
    mCounts.SetFixed(true);
}

void NTickSorter::Sort(NTickable** items, uint32_t count)
{
    if (count < 2)
        return;
    mPriorities.SetCount(0);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (items[i] != nullptr)
            mPriorities.Add(items[i]->GetTickPriority());
    }
    std::sort(mPriorities.begin(), mPriorities.end());
    mCounts.SetCount(0);
    for (int32_t priority : mPriorities)
    {
        if (mCounts.GetCount() == 0 || mCounts[mCounts.GetCount() - 1].priority != priority)
            mCounts.Add({priority, 0});
        ++mCounts[mCounts.GetCount() - 1].count;
    }
    Partition partition(mCounts);
    QuickSortWith(items, count, CountedRange{0, mCounts.GetCount()}, partition);
}

NTickable::NTickable(uint8_t groupMask)
    : mGroupMask(groupMask), mSlots{NTickGroup::kNoSlot, NTickGroup::kNoSlot, NTickGroup::kNoSlot}
{
    NTickMgr::GetInstance()->Register(this, groupMask);
}

NTickable::~NTickable()
{
    NTickMgr::GetInstance()->Unregister(this, mGroupMask);
}

NTickMgr* NTickMgr::GetInstance()
{
    return gTickMgr.GetOrCreate([] { return new NTickMgr(); });
}

void NTickMgr::DestroyInstance()
{
    gTickMgr.Destroy();
}

NTickGroup::NTickGroup(uint32_t slot) : mSlot(slot)
{
    // Emptied after every tick that made tickables: they keep their storage.
    mPending.SetFixed(true);
}

void NTickGroup::Join(NTickable* tickable, bool pending)
{
    NArray<NTickable*>& list = pending ? mPending : mLive;
    tickable->mSlots[mSlot] = list.GetCount() | (pending ? kPendingSlot : 0);
    list.Add(tickable);
}

void NTickGroup::Leave(NTickable* tickable, bool ticking)
{
    uint32_t& slot = tickable->mSlots[mSlot];
    if (slot == kNoSlot)
        return;
    const bool pending = (slot & kPendingSlot) != 0;
    NArray<NTickable*>& list = pending ? mPending : mLive;
    const uint32_t index = slot & ~kPendingSlot;
    slot = kNoSlot;
    // A tickable that outlived a torn-down manager holds a slot of the old one.
    if (index >= list.GetCount() || list[index] != tickable)
        return;
    if (pending)
    {
        // A null pending entry is skipped when the list is taken, as one
        // taken out would be.
        list[index] = nullptr;
    }
    else if (ticking)
    {
        list[index] = nullptr;
        ++mNulls;
    }
    else
    {
        list[index] = LeftSlot();
        ++mLeft;
    }
}

void NTickGroup::CloseHoles(bool keepNulls)
{
    if (mLeft == 0 && (keepNulls || mNulls == 0))
        return;
    uint32_t kept = 0;
    for (NTickable* entry : mLive)
    {
        if (entry != LeftSlot() && (keepNulls || entry != nullptr))
            mLive[kept++] = entry;
    }
    mLive.SetCount(kept);
    mLeft = 0;
    if (!keepNulls)
        mNulls = 0;
    Renumber();
}

void NTickGroup::Renumber()
{
    for (uint32_t i = 0; i < mLive.GetCount(); ++i)
    {
        if (mLive[i] != nullptr)
            mLive[i]->mSlots[mSlot] = i;
    }
}

NTickMgr::NTickMgr()
{
    mDestroyedInPostTick.SetFixed(true);
    mTaken.SetFixed(true);
    for (uint32_t slot = 0; slot < std::size(kGroupBits); ++slot)
        mGroups.Set(kGroupBits[slot], new NTickGroup(slot));
}

NTickMgr::~NTickMgr()
{
    for (auto* node = mGroups.GetFirst(); node; node = node->Successor())
        delete node->GetValue();
    mGroups.Clear();
    mDestroyedInPostTick.Clear();
}

void NTickMgr::Register(NTickable* tickable, uint8_t mask)
{
    if (mInPostTick)
        ReportMidPostTick(tickable, true);
    ForEachGroup(mGroups, mask, [&](NTickGroup& group) {
        group.Join(tickable, mTicking);
        mDirty = mDirty || !mTicking;
    });
}

void NTickMgr::Unregister(NTickable* tickable, uint8_t mask)
{
    if (mInPostTick)
    {
        ReportMidPostTick(tickable, false);
        mDestroyedInPostTick.Add(tickable);
    }
    ForEachGroup(mGroups, mask, [&](NTickGroup& group) {
        group.Leave(tickable, mTicking);
        // Closing the left slots once they are half the list keeps the cost
        // per tickable the same, and the list's length bounded.
        if (!mTicking && group.mLeft * 2 > group.mLive.GetCount())
            group.CloseHoles(true);
    });
}

void NTickMgr::Tick(float dt, uint8_t mask)
{
    mTicking = true;
    SortGroups(mask);
    TickAll(dt, mask);
    LateTickAll(dt, mask);
    PostTick(mask);
    mTicking = false;
}

void NTickMgr::SortGroups(uint8_t mask)
{
    const bool sort = std::exchange(mDirty, false);
    ForEachGroup(mGroups, sort ? kAllGroups : mask, [&](NTickGroup& group) {
        // The sort meets the null slots left during earlier ticks where they
        // stand, and the walk skips them.
        group.CloseHoles(true);
        if (sort)
        {
            mSorter.Sort(group.mLive.GetItems(), group.mLive.GetCount());
            group.Renumber();
        }
    });
}

void NTickMgr::TickAll(float dt, uint8_t mask)
{
    ForEachGroup(mGroups, mask,
                 [&](NTickGroup& group) { CallEach(group.mLive, &NTickable::Tick, dt, mask, mDestroyedInPostTick); });
}

void NTickMgr::LateTickAll(float dt, uint8_t mask)
{
    ForEachGroup(mGroups, mask, [&](NTickGroup& group) {
        CallEach(group.mLive, &NTickable::LateTick, dt, mask, mDestroyedInPostTick);
    });
}

uint32_t NTickMgr::TakePending(uint8_t mask, NArray<NTickable*>& out)
{
    out.RemoveAll();
    ForEachGroup(mGroups, mask, [&](NTickGroup& group) {
        group.CloseHoles(false);
        for (NTickable* tickable : group.mPending)
        {
            if (tickable == nullptr)
                continue;
            group.Join(tickable, false);
            mDirty = true;
            out.Add(tickable);
        }
        group.mPending.RemoveAll();
    });
    return out.GetCount();
}

void NTickMgr::PostTick(uint8_t mask)
{
    mInPostTick = true;
    NArray<NTickable*>& taken = mTaken;
    int rounds = 0;
    while (TakePending(mask, taken) > 0)
    {
        if (++rounds > kMaxPostTickRounds)
        {
            // Each round's tickables made new ones: a chain that would never
            // end. The ones just taken are live now; the rest wait.
            WriteLogLine(FormatTempString("Post-tick pass stopped after %d rounds of new tickables", kMaxPostTickRounds));
            break;
        }
        mSorter.Sort(taken.GetItems(), taken.GetCount());
        // A tickable destroyed during this pass must not be touched again.
        CallEach(taken, &NTickable::Tick, 0.0f, mask, mDestroyedInPostTick);
        CallEach(taken, &NTickable::LateTick, 0.0f, mask, mDestroyedInPostTick);
    }
    mInPostTick = false;
    mDestroyedInPostTick.RemoveAll();
    taken.RemoveAll();
}

int CompareTickPriority(NTickable* const* first, NTickable* const* second, void*)
{
    if (*first == nullptr || *second == nullptr)
        return 0;
    const int32_t a = (*first)->GetTickPriority();
    const int32_t b = (*second)->GetTickPriority();
    return a < b ? -1 : (a > b ? 1 : 0);
}
