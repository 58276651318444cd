/*
 * Keeps entities in the order they were added, with a map from each entity to its slot and counted
 * kind, and running totals by kind. Removal only empties a slot; CloseUp later packs the entries
 * and corrects the slots in the map, at the latest when the entries are read.
 */
#include "game/CapsuleToyList.h"

#include "game/CapsuleToy.h"

#include <algorithm>

void CapsuleToyList::Add(NEntity* entity)
{
    // A null or repeated entity still gets an entry below, but no new place and no second count.
    if (entity != nullptr && !mPlaces.Contains(entity))
    {
        Place& place = mPlaces.FindOrInsert(entity);
        place.mSlot = mEntries.GetCount();
        if (const CapsuleToy* toy = CapsuleToy::FindLive(entity))
        {
            place.mCountedKind = toy->GetKind();
            Count(place.mCountedKind, 1);
        }
    }
    mEntries.Add(entity);
}

void CapsuleToyList::Remove(NEntity* entity)
{
    const Place* found = mPlaces.Find(entity);
    if (found == nullptr)
        return;
    // Copied because the pointer leads into the map, which the next line changes.
    const Place place = *found;
    mPlaces.Erase(entity);
    // The kind recorded in the place is used, so the total that went up is the one that comes
    // down.
    if (place.mCountedKind != kNotCounted)
        Count(place.mCountedKind, -1);
    mEntries[place.mSlot] = nullptr;
    mEmptied.Add(place.mSlot);
    // Closing up once the emptied slots are half the entries keeps the cost
    // per removal the same, and the list's length bounded while nobody reads it.
    if (mEmptied.GetCount() * 2 > mEntries.GetCount())
        CloseUp();
}

void CapsuleToyList::RemoveAll()
{
    mEntries.RemoveAll();
    mEmptied.RemoveAll();
    mPlaces.RemoveAll();
    std::fill(std::begin(mKindCounts), std::end(mKindCounts), 0);
}

const NArray<NEntity*>& CapsuleToyList::GetEntries() const
{
    CloseUp();
    return mEntries;
}

int32_t CapsuleToyList::CountKind(int32_t kind) const
{
    return kind >= 0 && kind < kToyKindCount ? mKindCounts[kind] : 0;
}

void CapsuleToyList::ChangeKind(const CapsuleToy* toy, int32_t from, int32_t to)
{
    Place* found = mPlaces.Find(toy);
    // The totals move only when the toy is listed and was counted as from, which keeps them in
    // step with the places.
    if (found == nullptr || found->mCountedKind != from)
        return;
    found->mCountedKind = to;
    Count(from, -1);
    Count(to, 1);
}

void CapsuleToyList::Count(int32_t kind, int32_t change)
{
    static_assert(kKinds == kToyKindCount, "a count for each kind of toy");
    if (kind >= 0 && kind < kToyKindCount)
        mKindCounts[kind] += change;
}

void CapsuleToyList::CloseUp() const
{
    if (mEmptied.GetCount() == 0)
        return;
    // Removals come in any order, but the single forward pass needs ascending slots. With A, -, B,
    // -, C and emptied slots 3 and 1, B moves to slot 1, C to slot 2, and the count becomes 3.
    std::sort(mEmptied.begin(), mEmptied.end());
    uint32_t to = mEmptied[0];
    uint32_t next = 0;
    for (uint32_t from = to; from < mEntries.GetCount(); ++from)
    {
        // Matching by slot number rather than by null keeps entries that were added as null.
        if (next < mEmptied.GetCount() && mEmptied[next] == from)
        {
            ++next;
            continue;
        }
        NEntity* entity = mEntries[from];
        mEntries[to] = entity;
        if (entity != nullptr)
        {
            // Only an entity's first entry has a place.
            Place* place = mPlaces.Find(entity);
            if (place != nullptr && place->mSlot == from)
                place->mSlot = to;
        }
        ++to;
    }
    mEntries.SetCount(to);
    mEmptied.RemoveAll();
}
