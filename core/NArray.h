#pragma once
// NArray<T>: the engine's one growable sequence, and QuickSort<T> over its
// storage.
//
// Capacity grows by doubling (0 becomes 1) when an element no longer fits and
// halves, unless the array is fixed, when an operation leaves the count at a
// quarter of the capacity or less and the capacity above the minimum capacity.
// Every storage slot, used or not, holds a live element (value-initialised when
// the storage is allocated), and elements move to new storage by assignment.
// The array owns its elements but never what pointer elements point to; copies
// are deep. Element access is not range-tested and removals outside the range
// do nothing. No locking: an owner that shares an array between threads locks
// around it. Storage comes from the block pool (core/BlockPool.h), so small
// arrays that come and go reuse their memory. Allocation failure ends the
// program (std::bad_alloc is not caught).

#include "core/BlockPool.h"

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <typename T>
class NArray
{
public:
    NArray() = default;
    NArray(const NArray& other) { Assign(other); }
    NArray(NArray&& other) noexcept { TakeFrom(other); }
    ~NArray() { Clear(); }

    NArray& operator=(const NArray& other)
    {
        Assign(other);
        return *this;
    }
    NArray& operator=(NArray&& other) noexcept
    {
        if (&other != this)
        {
            Clear();
            TakeFrom(other);
        }
        return *this;
    }

    // Appends a copy of value and returns its index. The copy is taken before
    // the array grows, so an element of this same array may be appended.
    uint32_t Add(const T& value);
    // Index of the first element equal to value; appends it when there is none.
    uint32_t AddUnique(const T& value);
    // Index of the first element equal to value; kNotFound when there is none.
    static constexpr uint32_t kNotFound = UINT32_MAX;
    uint32_t IndexOf(const T& value) const;
    bool Contains(const T& value) const { return IndexOf(value) != kNotFound; }

    // Removals keep the order of the remaining elements.
    void RemoveAt(uint32_t index);
    void RemoveFirst() { RemoveAt(0); }
    void RemoveRange(uint32_t start, uint32_t n);
    // Count 0; the storage halves once at most and the elements stay in it.
    void RemoveAll();

    // Moves the count one element at a time, applying the growth test or the
    // shrink rule at each step. Slots that come back into use keep whatever
    // they held.
    void SetCount(uint32_t n);
    // Grows to at least m, then applies the shrink rule once, so a minimum
    // that is not a power of two can end up undercut by one halving.
    void SetMinCapacity(uint32_t m);
    // Grows the storage in one step to the least power of two that holds n
    // elements, keeping them; never shrinks. Later removals still halve it
    // unless the array is fixed or its minimum capacity holds it.
    void Reserve(uint32_t n);
    // Copies the elements, the minimum capacity and the fixed flag.
    void Assign(const NArray& other);
    // Empties the array, then copies n elements from data.
    void AssignFromBuffer(const T* data, uint32_t n);
    // Frees the storage and zeroes every field, the fixed flag included.
    void Clear();

    void Grow();
    // Moves the counted elements to new storage of the current capacity. In
    // growing mode a capacity of 0 becomes 1; in shrinking mode a capacity of
    // 0 frees the storage.
    void Reallocate(bool shrinking);

    uint32_t GetCount() const { return mCount; }
    uint32_t GetCapacity() const { return mCapacity; }
    uint32_t GetMinCapacity() const { return mMinCapacity; }
    bool IsFixed() const { return mFixed; }
    // A fixed array never gives storage back before Clear.
    void SetFixed(bool fixed) { mFixed = fixed; }

    T* GetItems() { return mItems; }
    const T* GetItems() const { return mItems; }
    T& operator[](uint32_t index) { return mItems[index]; }
    const T& operator[](uint32_t index) const { return mItems[index]; }
    T* begin() { return mItems; }
    T* end() { return mItems + mCount; }
    const T* begin() const { return mItems; }
    const T* end() const { return mItems + mCount; }

private:
    // Elements that may own resources are reset as soon as a removal leaves a
    // stale copy behind, so what they held is released at once.
    static constexpr bool kResetVacatedSlots = !std::is_trivially_copyable_v<T>;

    void GrowIfFull();
    void ShrinkIfSparse();
    void TakeFrom(NArray& other);
    // Reallocate from storage of oldCapacity slots.
    void MoveStorage(uint32_t oldCapacity, bool shrinking);
    // capacity value-initialised slots; freeing destroys them all.
    static T* NewStorage(uint32_t capacity);
    static void FreeStorage(T* items, uint32_t capacity);

    uint32_t mCount = 0;       // elements in use, indices 0 .. mCount - 1
    uint32_t mCapacity = 0;    // slots in mItems; 0 or a power of two
    uint32_t mMinCapacity = 0; // the shrink rule never halves a capacity <= this
    bool mFixed = false;       // never give storage back
    T* mItems = nullptr;       // mCapacity live elements, or null
};

// QuickSort's partition step of items[0 .. count - 1], count >= 2: the middle
// element is the pivot, moved to the end; the elements that compare below it
// are swapped to the front in turn, and the pivot then swaps with the first
// element after them. Returns the pivot's index.
template <typename T>
uint32_t QuickSortPartition(T* items, uint32_t count,
                            std::type_identity_t<int (*)(const T*, const T*, void*)> compare, void* user)
{
    const uint32_t last = count - 1;
    const uint32_t pivot = count / 2;
    if (pivot != last)
        std::swap(items[pivot], items[last]);
    uint32_t store = 0;
    for (uint32_t i = 0; i < last; ++i)
    {
        if (compare(&items[i], &items[last], user) < 0)
        {
            if (i != store)
                std::swap(items[i], items[store]);
            ++store;
        }
    }
    if (store != last)
        std::swap(items[store], items[last]);
    return store;
}

// QuickSort's course through items[0 .. count - 1] with the partition step
// given, for a caller that knows enough of each part to skip comparisons yet
// leave the same order: partition(items, count, before, after) partitions
// items[0 .. count - 1] as QuickSortPartition does and returns the pivot's
// index; it gets in after what the caller knows of the range, and leaves there
// what holds for the part after the pivot and in before what holds for the
// part before it. Only the part before the pivot is sorted by recursion.
template <typename T, typename Known, typename Partition>
void QuickSortWith(T* items, uint32_t count, Known known, Partition& partition)
{
    while (count > 1)
    {
        Known before = known;
        const uint32_t store = partition(items, count, before, known);
        if (store > 0)
            QuickSortWith(items, store, before, partition);
        if (store >= count - 1)
            return;
        items += store + 1;
        count -= store + 1;
    }
}

// Sorts items[0 .. count - 1] in place. compare gets the addresses of two slots
// and user, and returns a negative value when the first must come first. The
// pivot is the middle element; only the left part is sorted by recursion. Not
// stable: two equal elements are exchanged.
template <typename T>
void QuickSort(T* items, uint32_t count,
               std::type_identity_t<int (*)(const T*, const T*, void*)> compare, void* user)
{
    struct Nothing
    {
    };
    auto partition = [compare, user](T* range, uint32_t n, Nothing&, Nothing&) {
        return QuickSortPartition(range, n, compare, user);
    };
    QuickSortWith(items, count, Nothing{}, partition);
}

template <typename T>
uint32_t NArray<T>::Add(const T& value)
{
    T copy = value;
    GrowIfFull();
    mItems[mCount] = std::move(copy);
    return mCount++;
}

template <typename T>
uint32_t NArray<T>::AddUnique(const T& value)
{
    const uint32_t index = IndexOf(value);
    return index != kNotFound ? index : Add(value);
}

template <typename T>
uint32_t NArray<T>::IndexOf(const T& value) const
{
    for (uint32_t i = 0; i < mCount; ++i)
    {
        if (mItems[i] == value)
            return i;
    }
    return kNotFound;
}

template <typename T>
void NArray<T>::RemoveAt(uint32_t index)
{
    if (index >= mCount)
        return;
    for (uint32_t i = index + 1; i < mCount; ++i)
        mItems[i - 1] = std::move(mItems[i]);
    if constexpr (kResetVacatedSlots)
        mItems[mCount - 1] = T();
    --mCount;
    ShrinkIfSparse();
}

template <typename T>
void NArray<T>::RemoveRange(uint32_t start, uint32_t n)
{
    if (start >= mCount || n == 0 || n > mCount || uint64_t(start) + n > mCount)
        return;
    for (uint32_t i = start + n; i < mCount; ++i)
        mItems[i - n] = std::move(mItems[i]);
    if constexpr (kResetVacatedSlots)
    {
        for (uint32_t i = mCount - n; i < mCount; ++i)
            mItems[i] = T();
    }
    mCount -= n;
    ShrinkIfSparse();
}

template <typename T>
void NArray<T>::RemoveAll()
{
    mCount = 0;
    ShrinkIfSparse();
}

template <typename T>
void NArray<T>::SetCount(uint32_t n)
{
    while (mCount < n)
    {
        GrowIfFull();
        ++mCount;
    }
    while (mCount > n)
    {
        // Tested before the decrement: the rule sees the count before this
        // element leaves.
        ShrinkIfSparse();
        --mCount;
    }
}

template <typename T>
void NArray<T>::SetMinCapacity(uint32_t m)
{
    mMinCapacity = m;
    while (mCapacity < m)
        Grow();
    ShrinkIfSparse();
}

template <typename T>
void NArray<T>::Reserve(uint32_t n)
{
    if (n <= mCapacity)
        return;
    uint32_t capacity = mCapacity == 0 ? 1 : mCapacity;
    while (capacity < n && capacity <= UINT32_MAX / 2)
        capacity *= 2;
    const uint32_t oldCapacity = mCapacity;
    mCapacity = capacity;
    MoveStorage(oldCapacity, false);
}

template <typename T>
void NArray<T>::Assign(const NArray& other)
{
    if (&other == this)
        return;
    SetCount(other.mCount);
    for (uint32_t i = 0; i < mCount; ++i)
        mItems[i] = other.mItems[i];
    SetMinCapacity(other.mMinCapacity);
    mFixed = other.mFixed;
    if (!mFixed)
        ShrinkIfSparse();
}

template <typename T>
void NArray<T>::AssignFromBuffer(const T* data, uint32_t n)
{
    Clear();
    SetCount(n);
    for (uint32_t i = 0; i < n; ++i)
        mItems[i] = data[i];
}

template <typename T>
void NArray<T>::Clear()
{
    FreeStorage(mItems, mCapacity);
    mItems = nullptr;
    mCount = 0;
    mCapacity = 0;
    mMinCapacity = 0;
    mFixed = false;
}

template <typename T>
void NArray<T>::Grow()
{
    const uint32_t oldCapacity = mCapacity;
    mCapacity *= 2;
    MoveStorage(oldCapacity, false);
}

template <typename T>
void NArray<T>::Reallocate(bool shrinking)
{
    MoveStorage(mCapacity, shrinking);
}

template <typename T>
void NArray<T>::MoveStorage(uint32_t oldCapacity, bool shrinking)
{
    if (mCapacity == 0)
    {
        if (shrinking)
        {
            FreeStorage(mItems, oldCapacity);
            mItems = nullptr;
            return;
        }
        mCapacity = 1;
    }
    T* fresh = NewStorage(mCapacity);
    for (uint32_t i = 0; i < mCount; ++i)
        fresh[i] = std::move(mItems[i]);
    FreeStorage(mItems, oldCapacity);
    mItems = fresh;
}

template <typename T>
T* NArray<T>::NewStorage(uint32_t capacity)
{
    T* items = static_cast<T*>(AllocateBlock(sizeof(T) * capacity, alignof(T)));
    std::uninitialized_value_construct_n(items, capacity);
    return items;
}

template <typename T>
void NArray<T>::FreeStorage(T* items, uint32_t capacity)
{
    if (items == nullptr)
        return;
    std::destroy_n(items, capacity);
    FreeBlock(items, sizeof(T) * capacity, alignof(T));
}

template <typename T>
void NArray<T>::GrowIfFull()
{
    if (mCount + 1 > mCapacity)
        Grow();
}

template <typename T>
void NArray<T>::ShrinkIfSparse()
{
    if (!mFixed && mCount <= mCapacity / 4 && mCapacity > mMinCapacity)
    {
        const uint32_t oldCapacity = mCapacity;
        mCapacity /= 2;
        MoveStorage(oldCapacity, true);
    }
}

template <typename T>
void NArray<T>::TakeFrom(NArray& other)
{
    mCount = std::exchange(other.mCount, 0u);
    mCapacity = std::exchange(other.mCapacity, 0u);
    mMinCapacity = std::exchange(other.mMinCapacity, 0u);
    mFixed = std::exchange(other.mFixed, false);
    mItems = std::exchange(other.mItems, nullptr);
}
