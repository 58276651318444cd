#include "physics/NCollisionBroadPhase.h"

#include "physics/NCollisionInterface.h"
#include "physics/NCollisionMgr.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <iterator>

namespace
{
// The finest grid cells are this wide in X and Y, a few of the game's balls
// across; each level's cells are four times as wide as the level's below.
constexpr float kCellSize = 2.0f;
// A proxy is filed at the finest level where it covers at most this many
// cells; one over more at every level is offered to every query. A query
// over more of the finest cells than kMaxQueryCells walks the whole list.
constexpr int64_t kMaxProxyCells = 16;
constexpr int64_t kMaxQueryCells = 256;
// The cell table starts with this many buckets (a power of two) and doubles
// when it holds more than kMaxBucketLoad entries a bucket, so a bucket holds
// the proxies of few cells at any count.
constexpr uint32_t kFirstBucketCount = 4096;
constexpr uint32_t kMaxBucketLoad = 2;
// Proxies and source lists made room for at once: a game's primitives come
// and go in play without growing the tables.
constexpr uint32_t kProxyRoom = 1024;
// Cell coordinates stay within this, so ranges never overflow.
constexpr float kMaxCell = 1.0e9f;

// Announcements count once per epoch; every query that takes them starts a
// new one, and so does every broad phase made, so a stamp left by an earlier
// manager never counts.
uint64_t sEpoch = 1;

// Cells per unit at each level. The widths are powers of two: a product with
// one of these is exact.
constexpr float kCellsPerUnit[] = {1.0f / kCellSize,          1.0f / (kCellSize * 4),
                                   1.0f / (kCellSize * 16),   1.0f / (kCellSize * 64),
                                   1.0f / (kCellSize * 256),  1.0f / (kCellSize * 1024),
                                   1.0f / (kCellSize * 4096), 1.0f / (kCellSize * 16384)};

// floor (v / the cell width of the level), kept within kMaxCell; v is finite.
int32_t CellOf(float v, int level)
{
    const float cell = std::clamp(v * kCellsPerUnit[level], -kMaxCell, kMaxCell);
    const int32_t whole = static_cast<int32_t>(cell); // toward zero
    return static_cast<float>(whole) > cell ? whole - 1 : whole;
}

// Calls visit (x, y) for every cell of the range.
template <typename Range, typename Visit>
void ForEachCell(const Range& cells, Visit visit)
{
    for (int32_t y = cells.y0; y <= cells.y1; ++y)
    {
        for (int32_t x = cells.x0; x <= cells.x1; ++x)
            visit(x, y);
    }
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

NCollisionBroadPhase::NCollisionBroadPhase() : mBuckets(kFirstBucketCount), mOverflow(kFirstBucketCount)
{
    ++sEpoch;
    // Emptied by every query, or by every body that leaves a cell: keeping
    // their storage keeps a step from allocating.
    mChangedSources.SetFixed(true);
    mDirty.SetFixed(true);
    static_assert(std::size(kCellsPerUnit) == kLevelCount);
    mProxies.reserve(kProxyRoom);
    mTests.reserve(kProxyRoom);
    mSourceLists.reserve(kProxyRoom);
    NArray<uint32_t>* slotLists[] = {&mFreeSlots, &mDirty, &mFreeLists, &mEverywhere};
    for (NArray<uint32_t>* list : slotLists)
    {
        list->SetFixed(true);
        list->Reserve(kProxyRoom);
    }
    mChangedSources.Reserve(kProxyRoom);
    for (NArray<uint32_t>& overflow : mOverflow)
        overflow.SetFixed(true);
}

bool NCollisionBroadPhase::CellsOf(const NCollisionBounds& box, int level, CellRange& out)
{
    if (!IsFiniteXY(box))
        return false;
    out = CellRange{CellOf(box.mMin.x, level), CellOf(box.mMin.y, level), CellOf(box.mMax.x, level),
                    CellOf(box.mMax.y, level)};
    return out.x0 <= out.x1 && out.y0 <= out.y1;
}

int64_t NCollisionBroadPhase::CellCount(const CellRange& cells)
{
    return (int64_t(cells.x1) - cells.x0 + 1) * (int64_t(cells.y1) - cells.y0 + 1);
}

uint32_t NCollisionBroadPhase::BucketOf(int level, int32_t x, int32_t y) const
{
    // Neighbouring cells of a row take neighbouring buckets: a query reads a
    // few runs of memory, and the next body's query, nearby, mostly the same.
    const uint32_t hash = uint32_t(x) + uint32_t(y) * 2654435761u + uint32_t(level) * 83492791u;
    return hash & uint32_t(mBuckets.size() - 1);
}

NCollisionBroadPhase::Proxy* NCollisionBroadPhase::Find(const NCollisionInterface* primitive)
{
    const uint32_t slot = primitive->mBroadPhaseSlot;
    return slot < mProxies.size() && mProxies[slot].mPrimitive == primitive ? &mProxies[slot] : nullptr;
}

void NCollisionBroadPhase::Add(NCollisionInterface* primitive)
{
    const uint32_t slot = TakePlace(mProxies, mFreeSlots);
    mTests.resize(mProxies.size());
    mTests[slot] = ProxyTest();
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
    mTests[slot] = ProxyTest();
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
                // One filed nowhere passes no filter wherever it stands.
                for (uint32_t slot : *slots)
                {
                    if (mProxies[slot].mPlace.mFiling != Filing::kNowhere)
                        MarkDirty(slot);
                }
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
    const Placement place = PlaceOf(*proxy.mPrimitive, source, mTests[slot]);
    const Placement& was = proxy.mPlace;
    if (place.mFiling == was.mFiling &&
        (place.mFiling != Filing::kCells || (place.mLevel == was.mLevel && place.mCells == was.mCells)))
        return;
    Unfile(slot);
    File(slot, place);
}

NCollisionBroadPhase::Placement NCollisionBroadPhase::PlaceOf(const NCollisionInterface& primitive,
                                                              const NTransformSource* source, ProxyTest& test)
{
    test.mGroups = primitive.IsEnabled() ? primitive.GetGroupMask() : 0;
    test.mBoxed = false;
    Placement place;
    if (source == nullptr || test.mGroups == 0)
        return place;
    place.mFiling = Filing::kEverywhere;
    NCollisionBounds box;
    if (!source->AnnouncesChanges() || !WidestBox(primitive, *source, box))
        return place;
    test.mBoxed = true;
    test.SetBox(box);
    for (int level = 0; level < kLevelCount; ++level)
    {
        if (CellsOf(box, level, place.mCells) && CellCount(place.mCells) <= kMaxProxyCells)
        {
            place.mFiling = Filing::kCells;
            place.mLevel = uint8_t(level);
            return place;
        }
    }
    return place;
}

void NCollisionBroadPhase::File(uint32_t slot, const Placement& place)
{
    Proxy& proxy = mProxies[slot];
    proxy.mPlace = place;
    if (place.mFiling == Filing::kEverywhere)
    {
        proxy.mEverywhereIndex = mEverywhere.GetCount();
        mEverywhere.Add(slot);
    }
    else if (place.mFiling == Filing::kCells)
    {
        AddToCells(slot);
        ++mLevelProxies[place.mLevel];
        if (mCellEntries > kMaxBucketLoad * mBuckets.size())
            GrowBuckets();
    }
}

void NCollisionBroadPhase::Unfile(uint32_t slot)
{
    Proxy& proxy = mProxies[slot];
    if (proxy.mPlace.mFiling == Filing::kEverywhere)
    {
        // The last one takes its place: the order of mEverywhere does not matter.
        const uint32_t last = mEverywhere[mEverywhere.GetCount() - 1];
        mEverywhere[proxy.mEverywhereIndex] = last;
        mProxies[last].mEverywhereIndex = proxy.mEverywhereIndex;
        mEverywhere.RemoveAt(mEverywhere.GetCount() - 1);
    }
    else if (proxy.mPlace.mFiling == Filing::kCells)
    {
        RemoveFromCells(slot);
        --mLevelProxies[proxy.mPlace.mLevel];
    }
    proxy.mPlace.mFiling = Filing::kNowhere;
}

void NCollisionBroadPhase::AddToCells(uint32_t slot)
{
    const Placement& place = mProxies[slot].mPlace;
    ForEachCell(place.mCells, [&](int32_t x, int32_t y) { AddToBucket(BucketOf(place.mLevel, x, y), slot); });
    mCellEntries += uint32_t(CellCount(place.mCells));
}

void NCollisionBroadPhase::RemoveFromCells(uint32_t slot)
{
    const Placement& place = mProxies[slot].mPlace;
    ForEachCell(place.mCells, [&](int32_t x, int32_t y) { RemoveFromBucket(BucketOf(place.mLevel, x, y), slot); });
    mCellEntries -= uint32_t(CellCount(place.mCells));
}

void NCollisionBroadPhase::AddToBucket(uint32_t index, uint32_t slot)
{
    Bucket& bucket = mBuckets[index];
    if (bucket.mCount < kBucketRoom)
        bucket.mSlots[bucket.mCount] = slot;
    else
        mOverflow[index].Add(slot);
    ++bucket.mCount;
}

void NCollisionBroadPhase::RemoveFromBucket(uint32_t index, uint32_t slot)
{
    // The last one takes its place: the order of a bucket does not matter.
    Bucket& bucket = mBuckets[index];
    NArray<uint32_t>& overflow = mOverflow[index];
    auto at = [&](uint32_t i) -> uint32_t& { return i < kBucketRoom ? bucket.mSlots[i] : overflow[i - kBucketRoom]; };
    for (uint32_t i = 0; i < bucket.mCount; ++i)
    {
        if (at(i) == slot)
        {
            at(i) = at(bucket.mCount - 1);
            if (--bucket.mCount >= kBucketRoom)
                overflow.RemoveAt(overflow.GetCount() - 1);
            return;
        }
    }
}

void NCollisionBroadPhase::GrowBuckets()
{
    const size_t count = mBuckets.size() * 2;
    mBuckets.assign(count, Bucket());
    for (NArray<uint32_t>& overflow : mOverflow)
        overflow.RemoveAll();
    mOverflow.resize(count);
    for (NArray<uint32_t>& overflow : mOverflow)
        overflow.SetFixed(true);
    mCellEntries = 0;
    for (uint32_t slot = 0; slot < mProxies.size(); ++slot)
    {
        if (mProxies[slot].mPrimitive != nullptr && mProxies[slot].mPlace.mFiling == Filing::kCells)
            AddToCells(slot);
    }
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

void NCollisionBroadPhase::Take(uint32_t slot, const NCollisionBounds& box, uint32_t mask,
                                NArray<NBroadPhaseCandidate>& out)
{
    ProxyTest& test = mTests[slot];
    if (test.mQueryStamp == mQueryStamp)
        return;
    test.mQueryStamp = mQueryStamp;
    if ((test.mGroups & mask) == 0 || (test.mBoxed && test.MissesXY(box)))
        return;
    const Proxy& proxy = mProxies[slot];
    out.Add(NBroadPhaseCandidate{proxy.mPrimitive, proxy.mHandle});
}

bool NCollisionBroadPhase::Gather(const NCollisionBounds& box, uint32_t mask, NArray<NBroadPhaseCandidate>& out)
{
    out.RemoveAll();
    CellRange cells;
    if (!CellsOf(box, 0, cells) || CellCount(cells) > kMaxQueryCells)
        return false;
    Refresh();
    if (++mQueryStamp == 0)
    {
        for (ProxyTest& test : mTests)
            test.mQueryStamp = 0;
        mQueryStamp = 1;
    }
    for (uint32_t slot : mEverywhere)
        Take(slot, box, mask, out);
    for (int level = 0; level < kLevelCount; ++level)
    {
        if (mLevelProxies[level] == 0)
            continue;
        // No level holds more of the box's cells than the finest.
        CellsOf(box, level, cells);
        ForEachCell(cells, [&](int32_t x, int32_t y) {
            const uint32_t index = BucketOf(level, x, y);
            const Bucket& bucket = mBuckets[index];
            const uint32_t here = std::min(bucket.mCount, kBucketRoom);
            for (uint32_t i = 0; i < here; ++i)
                Take(bucket.mSlots[i], box, mask, out);
            for (uint32_t i = here; i < bucket.mCount; ++i)
                Take(mOverflow[index][i - kBucketRoom], box, mask, out);
        });
    }
    std::sort(out.begin(), out.end(), [this](const NBroadPhaseCandidate& a, const NBroadPhaseCandidate& b) {
        return mProxies[a.mPrimitive->mBroadPhaseSlot].mSerial < mProxies[b.mPrimitive->mBroadPhaseSlot].mSerial;
    });
#ifndef NDEBUG
    CheckGathered(box, mask);
#endif
    return true;
}

void NCollisionBroadPhase::CheckGathered([[maybe_unused]] const NCollisionBounds& box,
                                         [[maybe_unused]] uint32_t mask) const
{
    // A gone source is never read.
    for (uint32_t slot = 0; slot < mProxies.size(); ++slot)
    {
        const Proxy& proxy = mProxies[slot];
        const ProxyTest& test = mTests[slot];
        const bool taken =
            test.mQueryStamp == mQueryStamp && (test.mGroups & mask) != 0 && !(test.mBoxed && test.MissesXY(box));
        if (proxy.mPrimitive == nullptr || proxy.mSource == nullptr || taken ||
            !proxy.mPrimitive->PassesFilter(0, mask))
            continue;
        Vec3 position;
        proxy.mPrimitive->GetWorldPosition(position);
        NCollisionBounds exact;
        proxy.mPrimitive->GetSweptBounds(exact, position, position, kBoundsSkin);
        assert(!exact.OverlapsXY(box) && "a primitive or its transform source changed without telling the broad phase");
    }
}
