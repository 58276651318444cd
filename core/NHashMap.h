#pragma once
// NHashMap<K, V>: a map from integer or pointer keys to values in one array
// of slots (open addressing with linear probing), for registries whose
// look-ups, insertions and removals must cost the same whatever they hold.
//
// The key K() (0, null) marks an empty slot and is never stored: its users'
// keys (handle numbers, object addresses) are never 0. A key's first slot
// comes from a multiplicative hash, so keys handed out in sequence spread
// over the table. A removal moves the later entries of its run back, so the
// table holds no markers of removed keys and a look-up ends at the first
// empty slot. The table doubles when more than half full and never shrinks:
// its slots are an NArray's (block pool), so a map that has once held as
// many entries asks for no memory when it holds them again. The entries
// have no order and cannot be walked. No locking.

#include "core/NArray.h"

#include <cstdint>
#include <type_traits>
#include <utility>

template <typename K, typename V>
class NHashMap
{
    static_assert(std::is_integral_v<K> || std::is_pointer_v<K>, "integer or pointer keys");

public:
    // The value stored under key, or null.
    V* Find(K key);
    const V* Find(K key) const;
    bool Contains(K key) const { return Find(key) != nullptr; }
    // The value stored under key; a value-initialised one is stored first
    // when there is none. The reference holds until the next insertion.
    V& FindOrInsert(K key);
    void Set(K key, const V& value) { FindOrInsert(key) = value; }
    // Nothing when the key is not stored.
    void Erase(K key);
    // Forgets every entry and keeps the slots.
    void RemoveAll();
    uint32_t GetCount() const { return mCount; }

private:
    struct Slot
    {
        K mKey{};
        V mValue{};
    };
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kFirstBits = 4; // 16 slots

    // The slot where the key's run starts.
    uint32_t Home(K key) const;
    // The key's slot, or kNone.
    uint32_t IndexOf(K key) const;
    // Doubles the slots and places every entry anew.
    void Grow();

    NArray<Slot> mSlots;   // 0 or a power of two of them
    uint32_t mCount = 0;   // stored entries
    uint32_t mBits = 0;    // log2 of the slot count
};

template <typename K, typename V>
uint32_t NHashMap<K, V>::Home(K key) const
{
    uint64_t bits;
    if constexpr (std::is_pointer_v<K>)
        bits = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key));
    else
        bits = static_cast<uint64_t>(key);
    // Fibonacci hashing: the product's top bits mix every bit of the key.
    return static_cast<uint32_t>((bits * 0x9E3779B97F4A7C15ull) >> (64 - mBits));
}

template <typename K, typename V>
uint32_t NHashMap<K, V>::IndexOf(K key) const
{
    if (mCount == 0 || key == K())
        return kNone;
    const uint32_t mask = mSlots.GetCount() - 1;
    for (uint32_t i = Home(key);; i = (i + 1) & mask)
    {
        if (mSlots[i].mKey == key)
            return i;
        if (mSlots[i].mKey == K())
            return kNone;
    }
}

template <typename K, typename V>
V* NHashMap<K, V>::Find(K key)
{
    const uint32_t index = IndexOf(key);
    return index != kNone ? &mSlots[index].mValue : nullptr;
}

template <typename K, typename V>
const V* NHashMap<K, V>::Find(K key) const
{
    const uint32_t index = IndexOf(key);
    return index != kNone ? &mSlots[index].mValue : nullptr;
}

template <typename K, typename V>
V& NHashMap<K, V>::FindOrInsert(K key)
{
    const uint32_t found = IndexOf(key);
    if (found != kNone)
        return mSlots[found].mValue;
    if ((mCount + 1) * 2 > mSlots.GetCount())
        Grow();
    const uint32_t mask = mSlots.GetCount() - 1;
    uint32_t i = Home(key);
    while (mSlots[i].mKey != K())
        i = (i + 1) & mask;
    mSlots[i].mKey = key;
    ++mCount;
    return mSlots[i].mValue;
}

template <typename K, typename V>
void NHashMap<K, V>::Erase(K key)
{
    uint32_t hole = IndexOf(key);
    if (hole == kNone)
        return;
    const uint32_t mask = mSlots.GetCount() - 1;
    for (uint32_t next = (hole + 1) & mask; mSlots[next].mKey != K(); next = (next + 1) & mask)
    {
        // An entry whose run starts after the hole, up to it, stays; any
        // other would be cut off from its start by the hole and moves into it.
        const uint32_t home = Home(mSlots[next].mKey);
        const bool stays = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!stays)
        {
            mSlots[hole] = std::move(mSlots[next]);
            hole = next;
        }
    }
    mSlots[hole] = Slot();
    --mCount;
}

template <typename K, typename V>
void NHashMap<K, V>::RemoveAll()
{
    for (Slot& slot : mSlots)
        slot = Slot();
    mCount = 0;
}

template <typename K, typename V>
void NHashMap<K, V>::Grow()
{
    NArray<Slot> old = std::move(mSlots);
    mBits = old.GetCount() == 0 ? kFirstBits : mBits + 1;
    // Every slot is in use from now on (empty ones hold K()): the count
    // never falls, so the storage is never given back.
    mSlots.Reserve(1u << mBits);
    mSlots.SetCount(1u << mBits);
    const uint32_t mask = mSlots.GetCount() - 1;
    for (Slot& slot : old)
    {
        if (slot.mKey == K())
            continue;
        uint32_t i = Home(slot.mKey);
        while (mSlots[i].mKey != K())
            i = (i + 1) & mask;
        mSlots[i] = std::move(slot);
    }
}
