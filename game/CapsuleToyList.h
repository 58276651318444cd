#pragma once
// The capsule toys in play, in drop order (the game's mCapsules): the game's
// spawner appends every toy it drops, and null where the spawned entity is
// no capsule toy (such an entry stays until the list is emptied); a toy
// takes its entry out as it goes. For the kind draw of the next toy the list
// keeps how many of the toys in it are of each kind.
//
// The list knows where each entity stands in it, so taking one out and
// counting the kinds cost the same at any count: a removal empties the
// entity's slot, and the list closes its emptied slots, keeping the order,
// once before the entries are next read (or once they are half of them).
// Whoever reads the entries reads them closed up: the same entries in the
// same order as if each removal had closed its slot at once. The list reads
// nothing of an entity that is no live capsule toy, whatever its class name
// says. Main thread only.

#include "core/NArray.h"
#include "core/NHashMap.h"

#include <cstdint>

class CapsuleToy;
class NEntity;

class CapsuleToyList
{
public:
    // Appends the entity (null: a spawned entity that is no capsule toy).
    void Add(NEntity* entity);
    // Takes the entity's first entry out, keeping the order of the others;
    // nothing when it is not in the list.
    void Remove(NEntity* entity);
    // Empties the list.
    void RemoveAll();

    // Entries, null ones included.
    uint32_t GetCount() const { return mEntries.GetCount() - mEmptied.GetCount(); }
    // The entries in drop order.
    const NArray<NEntity*>& GetEntries() const;
    // The toys in the list whose kind is kind (0 for a kind out of range).
    int32_t CountKind(int32_t kind) const;

    // A toy in the list is of another kind now.
    void ChangeKind(const CapsuleToy* toy, int32_t from, int32_t to);

private:
    // Where an entity's first entry stands, and the kind it was counted as
    // (none for an entity that is no live toy).
    struct Place
    {
        uint32_t mSlot = 0;
        int32_t mCountedKind = kNotCounted;
    };
    static constexpr int32_t kNotCounted = -1;

    void Count(int32_t kind, int32_t change);
    // Drops the emptied slots, keeping the order, and moves the places of
    // the entries that moved.
    void CloseUp() const;

    mutable NArray<NEntity*> mEntries;  // null also where an entry left, until closed up
    mutable NArray<uint32_t> mEmptied;  // slots emptied since the last closing, as they were emptied
    mutable NHashMap<const NEntity*, Place> mPlaces; // each entity in the list, at its first entry
    static constexpr int32_t kKinds = 4;
    int32_t mKindCounts[kKinds] = {};   // toys in the list by kind
};
