#include "physics/NCollisionBroadPhase.h"

#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace
{
// Grid cells are this wide in X and Y: a few of the game's balls across.
constexpr float kCellSize = 2.0f;
constexpr uint32_t kBucketCount = 4096; // a power of two
// A proxy over more cells than this is offered to every query instead; a
// query over more cells than this walks the whole list.
constexpr int64_t kMaxProxyCells = 16;
constexpr int64_t kMaxQueryCells = 64;
// Proxies and source lists made room for at once: a game's primitives come
// and go in play without growing the tables.
constexpr uint32_t kProxyRoom = 1024;
// Every cell's list has room for this many proxies from the start, so a body
// entering a cell no body has entered before asks for no memory; toys at
// rest together, in a corner or against a cushion, fill more than four.
constexpr uint32_t kCellRoom = 8;
// Cell coordinates stay within this, so ranges never overflow.
constexpr float kMaxCell = 1.0e9f;

// Announcements count once per epoch; every query that takes them starts a
// new one, and so does every broad phase made, so a stamp left by an earlier
// manager never counts.
uint64_t sEpoch = 1;

// floor (v / kCellSize), kept within kMaxCell; v is finite.
int32_t CellOf(float v)
{
    const float cell = std::clamp(v * (1.0f / kCellSize), -kMaxCell, kMaxCell);
    const int32_t whole = static_cast<int32_t>(cell); // toward zero
    return static_cast<float>(whole) > cell ? whole - 1 : whole;
}

bool IsFiniteXY(const NCollisionBounds& box)
{
    return std::isfinite(box.mMin.x) && std::isfinite(box.mMin.y) && std::isfinite(box.mMax.x) &&
           std::isfinite(box.mMax.y);
}

void Unite(NCollisionBounds& box, const NCollisionBounds& other)
{
    box.Include(other.mMin);
    box.Include(other.mMax);
}

// A free place of items (the last freed), or a new one at the end.
template <typename T>
uint32_t TakePlace(std::vector<T>& items, NArray<uint32_t>& freePlaces)
{
    if (freePlaces.GetCount() == 0)
    {
        items.emplace_back();
        return static_cast<uint32_t>(items.size() - 1);
    }
    const uint32_t place = freePlaces[freePlaces.GetCount() - 1];
    freePlaces.RemoveAt(freePlaces.GetCount() - 1);
    return place;
}

void RemoveOne(NArray<uint32_t>& list, uint32_t value)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
    {
        if (list[i] == value)
        {
            list[i] = list[list.GetCount() - 1];
            list.RemoveAt(list.GetCount() - 1);
            return;
        }
    }
}
} // namespace

NTransformSource::~NTransformSource()
{
    if (mBroadPhaseList == UINT32_MAX && mAnnouncedEpoch != sEpoch)
        return; // never listed, not waiting to be looked at
    if (NCollisionMgr* manager = NCollisionMgr::GetExistingInstance())
        manager->GetBroadPhase().ForgetSource(this);
}

void NTransformSource::AnnounceChange() const
{
    if (mAnnouncedEpoch == sEpoch)
        return;
    mAnnouncedEpoch = sEpoch;
    if (NCollisionMgr* manager = NCollisionMgr::GetExistingInstance())
        manager->GetBroadPhase().NoteSourceChanged(this);
}

NCollisionBroadPhase::NCollisionBroadPhase() : mBuckets(kBucketCount)
{
    ++sEpoch;
    // Emptied by every query, or by every body that leaves a cell: keeping
    // their storage keeps a step from allocating.
    mChangedSources.SetFixed(true);
    mDirty.SetFixed(true);
    mProxies.reserve(kProxyRoom);
    mSourceLists.reserve(kProxyRoom);
    NArray<uint32_t>* slotLists[] = {&mFreeSlots, &mDirty, &mFreeLists, &mEverywhere};
    for (NArray<uint32_t>* list : slotLists)
    {
        list->SetFixed(true);
        list->Reserve(kProxyRoom);
    }
    mChangedSources.Reserve(kProxyRoom);
    for (NArray<uint32_t>& bucket : mBuckets)
    {
        bucket.SetFixed(true);
        bucket.Reserve(kCellRoom);
    }
}

bool NCollisionBroadPhase::CellsOf(const NCollisionBounds& box, CellRange& out)
{
    if (!IsFiniteXY(box))
        return false;
    out = CellRange{CellOf(box.mMin.x), CellOf(box.mMin.y), CellOf(box.mMax.x), CellOf(box.mMax.y)};
    return out.x0 <= out.x1 && out.y0 <= out.y1;
}

int64_t NCollisionBroadPhase::CellCount(const CellRange& cells)
{
    return (int64_t(cells.x1) - cells.x0 + 1) * (int64_t(cells.y1) - cells.y0 + 1);
}

uint32_t NCollisionBroadPhase::BucketOf(int32_t x, int32_t y)
{
    return (uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u) & (kBucketCount - 1);
}

NCollisionBroadPhase::Proxy* NCollisionBroadPhase::Find(const NCollisionInterface* primitive)
{
    const uint32_t slot = primitive->mBroadPhaseSlot;
    return slot < mProxies.size() && mProxies[slot].mPrimitive == primitive ? &mProxies[slot] : nullptr;
}

void NCollisionBroadPhase::Add(NCollisionInterface* primitive)
{
    const uint32_t slot = TakePlace(mProxies, mFreeSlots);
    Proxy& proxy = mProxies[slot];
    proxy = Proxy();
    proxy.mPrimitive = primitive;
    proxy.mHandle = primitive->GetHandle();
    proxy.mSerial = mNextSerial++;
    primitive->mBroadPhaseSlot = slot;
    MarkDirty(slot);
}

void NCollisionBroadPhase::Remove(NCollisionInterface* primitive)
{
    Proxy* proxy = Find(primitive);
    if (proxy == nullptr)
        return;
    const uint32_t slot = primitive->mBroadPhaseSlot;
    Unfile(slot);
    ListUnderSource(slot, nullptr);
    *proxy = Proxy();
    mFreeSlots.Add(slot);
    ++mRemovals;
}

void NCollisionBroadPhase::MarkChanged(const NCollisionInterface* primitive)
{
    if (Find(primitive) != nullptr)
        MarkDirty(primitive->mBroadPhaseSlot);
}

void NCollisionBroadPhase::MarkAllChanged()
{
    for (uint32_t slot = 0; slot < mProxies.size(); ++slot)
    {
        if (mProxies[slot].mPrimitive != nullptr)
            MarkDirty(slot);
    }
}

void NCollisionBroadPhase::NoteSourceChanged(const NTransformSource* source)
{
    source->mChangedSlot = mChangedSources.GetCount();
    mChangedSources.Add(source);
}

void NCollisionBroadPhase::ForgetSource(const NTransformSource* source)
{
    // Its entry becomes a hole that the next query passes over.
    const uint32_t changed = source->mChangedSlot;
    if (source->mAnnouncedEpoch == sEpoch && changed < mChangedSources.GetCount() &&
        mChangedSources[changed] == source)
        mChangedSources[changed] = nullptr;
    // Its primitives keep their filing: no query may read a gone source, and
    // a new source (SetTransformSource) files them anew.
    if (NArray<uint32_t>* slots = FindList(source))
    {
        for (uint32_t slot : *slots)
            mProxies[slot].mSource = nullptr;
        slots->Clear();
        mSourceLists[source->mBroadPhaseList].mSource = nullptr;
        mFreeLists.Add(source->mBroadPhaseList);
    }
    source->mBroadPhaseList = UINT32_MAX;
}

NArray<uint32_t>* NCollisionBroadPhase::FindList(const NTransformSource* source)
{
    const uint32_t index = source->mBroadPhaseList;
    return index < mSourceLists.size() && mSourceLists[index].mSource == source ? &mSourceLists[index].mSlots
                                                                                  : nullptr;
}

void NCollisionBroadPhase::MarkDirty(uint32_t slot)
{
    if (!mProxies[slot].mDirty)
    {
        mProxies[slot].mDirty = true;
        mDirty.Add(slot);
    }
}

void NCollisionBroadPhase::Refresh()
{
    if (mChangedSources.GetCount() != 0)
    {
        for (const NTransformSource* source : mChangedSources)
        {
            if (const NArray<uint32_t>* slots = source ? FindList(source) : nullptr)
            {
                for (uint32_t slot : *slots)
                    MarkDirty(slot);
            }
        }
        mChangedSources.RemoveAll();
        ++sEpoch;
    }
    // Refiling reads positions and sizes, which may not announce anything.
    for (uint32_t i = 0; i < mDirty.GetCount(); ++i)
    {
        const uint32_t slot = mDirty[i];
        if (mProxies[slot].mPrimitive != nullptr && mProxies[slot].mDirty)
            Refile(slot);
    }
    mDirty.RemoveAll();
}

bool NCollisionBroadPhase::WidestBox(const NCollisionInterface& primitive, const NTransformSource& source,
                                     NCollisionBounds& out)
{
    // The queries' box is GetSweptBounds (W, W, skin) with W the world
    // position: the source's position plus the offset as the owner's facing
    // mirrors it now. Made here the same way, step for step, for the offset as
    // it is, mirrored along X, and as the facing has it now.
    Vec3 position;
    source.GetPosition(position);
    Vec3 offset;
    primitive.GetOffset(offset);
    Vec3 faced;
    primitive.GetFacedOffset(faced);
    NCollisionBounds local;
    primitive.GetBounds(local, kBoundsSkin);
    const Vec3 centres[3] = {offset + position, Vec3(-offset.x, offset.y, offset.z) + position, faced + position};
    const int count = offset == Vec3() ? 1 : 3; // a zero offset has one side
    for (int i = 0; i < count; ++i)
    {
        const NCollisionBounds span = NCollisionBounds::Spanning(centres[i], centres[i]);
        NCollisionBounds box = local;
        box.mMin += span.mMin;
        box.mMax += span.mMax;
        if (!IsFiniteXY(box))
            return false;
        if (i == 0)
            out = box;
        else
            Unite(out, box);
    }
    return true;
}

void NCollisionBroadPhase::Refile(uint32_t slot)
{
    Proxy& proxy = mProxies[slot];
    proxy.mDirty = false;
    const NTransformSource* source = proxy.mPrimitive->GetTransformSource();
    if (source != proxy.mSource)
        ListUnderSource(slot, source);

    Filing filing = Filing::kNowhere;
    CellRange cells;
    NCollisionBounds box;
    if (source != nullptr && !source->AnnouncesChanges())
    {
        filing = Filing::kEverywhere;
    }
    else if (source != nullptr)
    {
        filing = WidestBox(*proxy.mPrimitive, *source, box) && CellsOf(box, cells) && CellCount(cells) <= kMaxProxyCells
                     ? Filing::kCells
                     : Filing::kEverywhere;
    }
    if (filing == proxy.mFiling && (filing != Filing::kCells || cells == proxy.mCells))
    {
        proxy.mBox = box;
        return;
    }
    Unfile(slot);
    File(slot, filing, cells, box);
}

void NCollisionBroadPhase::File(uint32_t slot, Filing filing, const CellRange& cells, const NCollisionBounds& box)
{
    Proxy& proxy = mProxies[slot];
    proxy.mFiling = filing;
    proxy.mCells = cells;
    proxy.mBox = box;
    if (filing == Filing::kEverywhere)
    {
        mEverywhere.Add(slot);
    }
    else if (filing == Filing::kCells)
    {
        for (int32_t y = cells.y0; y <= cells.y1; ++y)
        {
            for (int32_t x = cells.x0; x <= cells.x1; ++x)
                mBuckets[BucketOf(x, y)].Add(slot);
        }
    }
}

void NCollisionBroadPhase::Unfile(uint32_t slot)
{
    Proxy& proxy = mProxies[slot];
    if (proxy.mFiling == Filing::kEverywhere)
    {
        RemoveOne(mEverywhere, slot);
    }
    else if (proxy.mFiling == Filing::kCells)
    {
        const CellRange& cells = proxy.mCells;
        for (int32_t y = cells.y0; y <= cells.y1; ++y)
        {
            for (int32_t x = cells.x0; x <= cells.x1; ++x)
                RemoveOne(mBuckets[BucketOf(x, y)], slot);
        }
    }
    proxy.mFiling = Filing::kNowhere;
}

void NCollisionBroadPhase::ListUnderSource(uint32_t slot, const NTransformSource* source)
{
    Proxy& proxy = mProxies[slot];
    if (proxy.mSource != nullptr)
    {
        if (NArray<uint32_t>* slots = FindList(proxy.mSource))
        {
            RemoveOne(*slots, slot);
            if (slots->GetCount() == 0)
            {
                mSourceLists[proxy.mSource->mBroadPhaseList].mSource = nullptr;
                mFreeLists.Add(proxy.mSource->mBroadPhaseList);
                proxy.mSource->mBroadPhaseList = UINT32_MAX;
            }
        }
    }
    proxy.mSource = source;
    if (source == nullptr)
        return;
    NArray<uint32_t>* slots = FindList(source);
    if (slots == nullptr)
    {
        const uint32_t index = TakePlace(mSourceLists, mFreeLists);
        mSourceLists[index].mSource = source;
        source->mBroadPhaseList = index;
        slots = &mSourceLists[index].mSlots;
    }
    slots->Add(slot);
}

void NCollisionBroadPhase::Take(uint32_t slot, const NCollisionBounds& box, NArray<NBroadPhaseCandidate>& out)
{
    Proxy& proxy = mProxies[slot];
    if (proxy.mQueryStamp == mQueryStamp)
        return;
    proxy.mQueryStamp = mQueryStamp;
    if (proxy.mFiling == Filing::kCells && !proxy.mBox.OverlapsXY(box))
        return;
    out.Add(NBroadPhaseCandidate{proxy.mPrimitive, proxy.mHandle});
}

bool NCollisionBroadPhase::Gather(const NCollisionBounds& box, NArray<NBroadPhaseCandidate>& out)
{
    out.RemoveAll();
    CellRange cells;
    if (!CellsOf(box, cells) || CellCount(cells) > kMaxQueryCells)
        return false;
    Refresh();
    if (++mQueryStamp == 0)
    {
        for (Proxy& proxy : mProxies)
            proxy.mQueryStamp = 0;
        mQueryStamp = 1;
    }
    for (uint32_t slot : mEverywhere)
        Take(slot, box, out);
    for (int32_t y = cells.y0; y <= cells.y1; ++y)
    {
        for (int32_t x = cells.x0; x <= cells.x1; ++x)
        {
            for (uint32_t slot : mBuckets[BucketOf(x, y)])
                Take(slot, box, out);
        }
    }
    std::sort(out.begin(), out.end(), [this](const NBroadPhaseCandidate& a, const NBroadPhaseCandidate& b) {
        return mProxies[a.mPrimitive->mBroadPhaseSlot].mSerial < mProxies[b.mPrimitive->mBroadPhaseSlot].mSerial;
    });
#ifndef NDEBUG
    CheckGathered(box);
#endif
    return true;
}

void NCollisionBroadPhase::CheckGathered([[maybe_unused]] const NCollisionBounds& box) const
{
    // Only primitives filed in cells can be missed; a gone source is never read.
    for (const Proxy& proxy : mProxies)
    {
        const bool taken = proxy.mQueryStamp == mQueryStamp && proxy.mBox.OverlapsXY(box);
        if (proxy.mFiling != Filing::kCells || proxy.mSource == nullptr || taken)
            continue;
        Vec3 position;
        proxy.mPrimitive->GetWorldPosition(position);
        NCollisionBounds exact;
        proxy.mPrimitive->GetSweptBounds(exact, position, position, kBoundsSkin);
        assert(!exact.OverlapsXY(box) && "a transform source changed without announcing it");
    }
}
