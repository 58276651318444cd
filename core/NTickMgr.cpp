#include "core/NTickMgr.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "core/NSingletonSlot.h"
#include "core/TextFormat.h"

#include <algorithm>
#include <cinttypes>
#include <iterator>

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

NTickable::NTickable(uint8_t groupMask)
    : mGroupMask(groupMask), mRegistration(gNextRegistration++),
      mSlots{NTickGroup::kNoSlot, NTickGroup::kNoSlot, NTickGroup::kNoSlot}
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
    mDirty = mDirty || !pending;
}

void NTickGroup::Leave(NTickable* tickable)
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
    list[index] = nullptr;
    if (!pending)
        ++mHoles;
}

void NTickGroup::CloseHoles()
{
    if (mHoles > 0)
    {
        uint32_t kept = 0;
        for (NTickable* entry : mLive)
        {
            if (entry != nullptr)
                mLive[kept++] = entry;
        }
        mLive.SetCount(kept);
        mHoles = 0;
    }
    Renumber();
}

void NTickGroup::Renumber()
{
    for (uint32_t i = 0; i < mLive.GetCount(); ++i)
        mLive[i]->mSlots[mSlot] = i;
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
    ForEachGroup(mGroups, mask, [&](NTickGroup& group) { group.Join(tickable, mTicking); });
}

void NTickMgr::Unregister(NTickable* tickable, uint8_t mask)
{
    if (mInPostTick)
    {
        ReportMidPostTick(tickable, false);
        mDestroyedInPostTick.Add(tickable);
    }
    ForEachGroup(mGroups, mask, [&](NTickGroup& group) {
        group.Leave(tickable);
        // While ticking the lists are being walked: the holes wait for the
        // post-tick pass. Otherwise closing them once they are half the list
        // keeps the cost per tickable the same, and the list's length bounded.
        if (!mTicking && group.mHoles * 2 > group.mLive.GetCount())
            group.CloseHoles();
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
        {
            // Null slots sort last, where they are cut off.
            SortByPriority(group.mLive);
            group.mLive.SetCount(group.mLive.GetCount() - group.mHoles);
            group.mHoles = 0;
            group.Renumber();
            group.mDirty = false;
        }
        else if (group.mHoles > 0)
        {
            group.CloseHoles();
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
        if (group.mHoles > 0)
            group.CloseHoles();
        for (NTickable* tickable : group.mPending)
        {
            if (tickable == nullptr)
                continue;
            group.Join(tickable, false);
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
