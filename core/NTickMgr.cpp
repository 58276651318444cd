#include "core/NTickMgr.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "core/TextFormat.h"

#include <algorithm>
#include <cinttypes>

namespace
{
NSingletonSlot<NTickMgr> gTickMgr;

constexpr int32_t kGroupBits[] = {kFrameGroup, kFixedStepGroup, kLateGroup};

uint64_t gNextRegistration = 0;

// Diagnostics only: they go to the log file and the debug output.
void ReportMidPostTick(const NTickable* tickable, bool creating)
{
    if (!NCoreApp::ShouldLog())
        return;
    const uintptr_t address = reinterpret_cast<uintptr_t>(tickable);
    WriteLogLine(creating ? FormatTempString("Creating tickable 0x%08" PRIxPTR " mid-post-tick!", address)
                    : FormatTempString("Destroying tickable 0x%08" PRIxPTR " mid-post-tick!", address));
}

// Sets the first slot holding tickable to null, keeping the list's length.
void NullFirst(NArray<NTickable*>& list, NTickable* tickable)
{
    const uint32_t index = list.IndexOf(tickable);
    if (index != NArray<NTickable*>::kNotFound)
        list[index] = nullptr;
}

void RemoveNulls(NArray<NTickable*>& list)
{
    uint32_t kept = 0;
    for (NTickable* entry : list)
    {
        if (entry != nullptr)
            list[kept++] = entry;
    }
    list.SetCount(kept);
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

// The order is total (equal priorities go by registration), so an
// introsort gives the one order in n log n steps whatever the keys; the
// array's quicksort, made for orders with ties, is quadratic on equal keys.
void SortByPriority(NArray<NTickable*>& list)
{
    if (list.GetCount() >= 2)
        std::sort(list.begin(), list.end(),
                  [](NTickable* a, NTickable* b) { return CompareTickPriority(&a, &b, nullptr) < 0; });
}
} // namespace

NTickable::NTickable(uint8_t groupMask) : mGroupMask(groupMask), mRegistration(gNextRegistration++)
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

NTickGroup::NTickGroup()
{
    // Emptied after every tick that made tickables: they keep their storage.
    mPending.SetFixed(true);
}

NTickMgr::NTickMgr()
{
    mDestroyedInPostTick.SetFixed(true);
    mTaken.SetFixed(true);
    for (int32_t bit : kGroupBits)
        mGroups.Set(bit, new NTickGroup());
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
        if (mTicking)
        {
            group.mPending.Add(tickable);
        }
        else
        {
            group.mLive.Add(tickable);
            group.mDirty = true;
        }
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
        // While ticking the lists are being walked: slots are nulled, not removed.
        if (mTicking)
        {
            NullFirst(group.mLive, tickable);
            NullFirst(group.mPending, tickable);
        }
        else
        {
            // A tickable not in the list gives kNotFound, which RemoveAt ignores.
            group.mLive.RemoveAt(group.mLive.IndexOf(tickable));
            group.mPending.RemoveAt(group.mPending.IndexOf(tickable));
        }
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
    ForEachGroup(mGroups, mask, [](NTickGroup& group) {
        if (group.mDirty)
            SortByPriority(group.mLive);
        group.mDirty = false;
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
        RemoveNulls(group.mLive);
        for (NTickable* tickable : group.mPending)
        {
            if (tickable == nullptr)
                continue;
            group.mLive.Add(tickable);
            group.mDirty = true;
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
        SortByPriority(taken);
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
        return (*first == nullptr) - (*second == nullptr);
    const int32_t a = (*first)->GetTickPriority();
    const int32_t b = (*second)->GetTickPriority();
    if (a != b)
        return a < b ? -1 : 1;
    const uint64_t x = (*first)->GetRegistration();
    const uint64_t y = (*second)->GetRegistration();
    return x < y ? -1 : (x > y ? 1 : 0);
}
