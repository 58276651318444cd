/*
 * Fixes the growth, shrink and copy behaviour of NArray, and the results of QuickSort on raw
 * buffers and on array storage. Capacity doubles as elements arrive and may halve once the count
 * falls to a quarter of it, unless the array is fixed or already at its minimum capacity. Tests of
 * that rule start from MakeArray, which sets up count and capacity independently, and then compare
 * the capacity after one operation. Others follow what stays in slots beyond the count, which
 * differs between SetCount and the removals. The sorting tests pass a user pointer to the
 * comparator to choose a direction or to count calls.
 */
#include "core/NArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// Builds an array of count elements holding 0, 1, 2, ... with exactly the given
// capacity (a power of two) and minimum capacity, then unfixes it.
NArray<int> MakeArray(uint32_t count, uint32_t capacity, uint32_t minCapacity = 0)
{
    NArray<int> array;
    // Fixing comes first: without it, lowering the count below could halve the capacity that was
    // just set up.
    array.SetFixed(true);
    // Doubling reaches the requested size exactly only when it is a power of two.
    array.SetCount(capacity);
    array.SetCount(count);
    array.SetMinCapacity(minCapacity);
    for (uint32_t i = 0; i < count; ++i)
        array[i] = int(i);
    // Clearing the flag does not shrink by itself, so a combination such as 10 elements in 64
    // slots survives until the operation under test.
    array.SetFixed(false);
    return array;
}

std::vector<int> Contents(const NArray<int>& array)
{
    // Copies only the elements within the count, so comparisons ignore spare capacity.
    return std::vector<int>(array.begin(), array.end());
}

// A plain record whose fresh slots are not all zero.
struct WeightedPointer
{
    void* pointer = nullptr;
    float weight = 1.0f;
};

} // namespace

TEST(NArray, AppendsDoubleTheCapacityFromOne)
{
    // Growth happens when an append finds the array full, so the fifth element takes the capacity
    // from 4 to 8 and the ninth from 8 to 16.
    const uint32_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    NArray<int> array;
    EXPECT_EQ(array.GetCapacity(), 0u);
    EXPECT_EQ(array.GetItems(), nullptr);
    for (uint32_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(array.Add(int(i) * 10), i);
        EXPECT_EQ(array.GetCapacity(), expected[i]) << "after append " << i + 1;
    }
    EXPECT_EQ(array.GetCount(), 9u);
    EXPECT_EQ(array[8], 80);
}

TEST(NArray, SetCountOnEmptyGrowsByDoubling)
{
    NArray<int> array;
    // Ten slots need the doublings 1, 2, 4, 8, 16; the capacity is not cut to the requested count.
    array.SetCount(10);
    EXPECT_EQ(array.GetCount(), 10u);
    EXPECT_EQ(array.GetCapacity(), 16u);
}

TEST(NArray, ShrinkRuleAcrossRemovals)
{
    enum class Op { SetCount0, RemoveAll, RemoveAt0, RemoveAtCount, RemoveRange1_0, RemoveRange1_2, RemoveRange3_3 };
    struct Case
    {
        const char* name;
        uint32_t count, capacity, minCapacity;
        Op op;
        uint32_t expectedCount, expectedCapacity;
    };
    // An operation halves the capacity when the count is at most a quarter of it and the capacity
    // is above the minimum. RemoveAt and RemoveRange test after removing, so 3 of 8 becomes 2, 2
    // <= 8 / 4 holds, and the capacity drops to 4. SetCount tests before each decrement: from 10
    // of 64 it goes to 32 at 10, 16 at 8, 8 at 4, 4 at 2 and 2 at 1. At 1 of 1 the quarter is 0,
    // so SetCount(0) keeps the slot while RemoveAt(0) frees it.
    const Case cases[] = {
        // Halvings at counts 10, 8, 4, 2 and 1 on the way down.
        {"SetCount(0) from 10/64", 10, 64, 0, Op::SetCount0, 0, 2},
        {"RemoveAll halves once", 10, 64, 0, Op::RemoveAll, 0, 32},
        {"RemoveAll stops at the minimum", 2, 16, 16, Op::RemoveAll, 0, 16},
        {"RemoveAll above a minimum", 2, 16, 8, Op::RemoveAll, 0, 8},
        {"last element removed frees the storage", 1, 1, 0, Op::RemoveAt0, 0, 0},
        {"SetCount(0) tests before the decrement", 1, 1, 0, Op::SetCount0, 0, 1},
        {"RemoveAt down to a quarter halves", 3, 8, 0, Op::RemoveAt0, 2, 4},
        {"RemoveAt above a quarter keeps", 4, 8, 0, Op::RemoveAt0, 3, 8},
        {"RemoveAt of index count does nothing", 5, 8, 0, Op::RemoveAtCount, 5, 8},
        {"RemoveAt on empty does nothing", 0, 0, 0, Op::RemoveAt0, 0, 0},
        {"RemoveRange of nothing does nothing", 5, 8, 0, Op::RemoveRange1_0, 5, 8},
        {"RemoveRange past the end does nothing", 5, 8, 0, Op::RemoveRange3_3, 5, 8},
        {"RemoveRange to a quarter halves", 4, 8, 0, Op::RemoveRange1_2, 2, 4},
    };
    for (const Case& c : cases)
    {
        NArray<int> array = MakeArray(c.count, c.capacity, c.minCapacity);
        // Stops if the setup missed its capacity, since the expected values below assume it.
        ASSERT_EQ(array.GetCapacity(), c.capacity) << c.name;
        switch (c.op)
        {
        case Op::SetCount0: array.SetCount(0); break;
        case Op::RemoveAll: array.RemoveAll(); break;
        case Op::RemoveAt0: array.RemoveAt(0); break;
        case Op::RemoveAtCount: array.RemoveAt(array.GetCount()); break;
        case Op::RemoveRange1_0: array.RemoveRange(1, 0); break;
        case Op::RemoveRange1_2: array.RemoveRange(1, 2); break;
        case Op::RemoveRange3_3: array.RemoveRange(3, 3); break;
        }
        EXPECT_EQ(array.GetCount(), c.expectedCount) << c.name;
        EXPECT_EQ(array.GetCapacity(), c.expectedCapacity) << c.name;
        EXPECT_EQ(array.GetItems() == nullptr, c.expectedCapacity == 0) << c.name;
    }
}

TEST(NArray, RemovalsKeepTheOrderOfTheRest)
{
    NArray<int> array = MakeArray(6, 8);
    array.RemoveAt(2);
    EXPECT_EQ(Contents(array), (std::vector<int>{0, 1, 3, 4, 5}));
    array.RemoveFirst();
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 3, 4, 5}));
    // The arguments are a start index and a number of elements: 3 and 4 go from {1, 3, 4, 5}.
    array.RemoveRange(1, 2);
    EXPECT_EQ(Contents(array), (std::vector<int>{1, 5}));
    array.RemoveRange(0, 2);
    EXPECT_EQ(array.GetCount(), 0u);
}

TEST(NArray, SetMinCapacityGrowsThenMayHalveBelowTheMinimum)
{
    NArray<int> array;
    array.SetMinCapacity(3);
    EXPECT_EQ(array.GetMinCapacity(), 3u);
    EXPECT_EQ(array.GetCapacity(), 2u); // grew to 4, then one halving since 4 > 3

    NArray<int> eight;
    eight.SetMinCapacity(8);
    EXPECT_EQ(eight.GetCapacity(), 8u);
    // Zero elements satisfy the quarter test, but a capacity of 8 is not above the minimum of 8,
    // so nothing is halved.
    eight.RemoveAll();
    EXPECT_EQ(eight.GetCapacity(), 8u);
}

TEST(NArray, ReserveGrowsOnceToAPowerOfTwoAndKeepsTheElements)
{
    const struct
    {
        uint32_t count;
        uint32_t capacity;
        uint32_t reserve;
        // Reserve rounds up to a power of two, so 5 becomes 8 and 65 becomes 128. A smaller
        // request, such as 2 with 8 slots, does not shrink.
        uint32_t expected;
    } cases[] = {
        {0, 0, 0, 0},    {0, 0, 1, 1},   {0, 0, 100, 128}, {3, 4, 4, 4},
        {3, 4, 5, 8},    {5, 8, 2, 8},   {5, 8, 64, 64},   {5, 8, 65, 128},
    };
    for (const auto& c : cases)
    {
        NArray<int> array = MakeArray(c.count, c.capacity);
        array.Reserve(c.reserve);
        EXPECT_EQ(array.GetCapacity(), c.expected) << c.count << " " << c.capacity << " " << c.reserve;
        EXPECT_EQ(Contents(array), Contents(MakeArray(c.count, c.capacity))) << c.reserve;
    }

    // Filling up to the reserved count never moves the storage.
    NArray<int> array;
    array.Reserve(100);
    // Callers may hold a pointer into the storage while filling it, provided the count stays
    // within the capacity, here 128 and not just the 100 asked for.
    const int* items = array.GetItems();
    for (int i = 0; i < 128; ++i)
        array.Add(i);
    EXPECT_EQ(array.GetItems(), items);
    EXPECT_EQ(array.GetCapacity(), 128u);
}

TEST(NArray, FixedArrayNeverHalvesUntilClear)
{
    // The counts run 39, 9, 1, 0. An unfixed array would halve at 9 already, because 9 <= 64 / 4.
    NArray<int> array = MakeArray(40, 64);
    array.SetFixed(true);
    array.RemoveAt(0);
    array.RemoveRange(0, 30);
    array.SetCount(1);
    array.RemoveAt(0);
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0u);
    EXPECT_EQ(array.GetCapacity(), 64u);

    // Clear frees the storage despite the fixed flag, and resets both the flag and the minimum
    // capacity.
    array.Clear();
    EXPECT_EQ(array.GetCapacity(), 0u);
    EXPECT_EQ(array.GetMinCapacity(), 0u);
    EXPECT_FALSE(array.IsFixed());
    EXPECT_EQ(array.GetItems(), nullptr);
}

TEST(NArray, VacatedSlotsOfClassElementsAreReleasedPlainOnesKeepTheirBits)
{
    NArray<std::string> strings;
    NArray<int> numbers;
    for (int i = 1; i <= 3; ++i)
    {
        strings.Add(std::string(20, char('a' + i))); // longer than any small-string buffer
        numbers.Add(i);
    }
    // The rest moves down one slot and index 2 falls vacant. The string there is reset to empty,
    // while the int slot still holds the 3 that was copied down to index 1.
    strings.RemoveAt(0);
    numbers.RemoveAt(0);
    // Two of four elements are above a quarter, so no halving occurs. The checks below read the
    // vacated slot, which means something only if the storage was kept.
    ASSERT_EQ(strings.GetCapacity(), 4u);
    ASSERT_EQ(numbers.GetCapacity(), 4u);

    strings.SetCount(3);
    numbers.SetCount(3);
    EXPECT_EQ(strings[1], std::string(20, 'd'));
    EXPECT_EQ(strings[2], "");
    EXPECT_EQ(numbers[2], 3);
}

TEST(NArray, SetCountBackUpShowsTheOldElements)
{
    NArray<std::string> array;
    for (const char* text : {"zero", "one", "two", "three", "four"})
        array.Add(text);
    // SetCount lowers the count without resetting the slots, unlike the removals. It tests at 5, 4
    // and 3, all above 8 / 4 = 2, so the storage stays and the old strings reappear when the count
    // rises.
    array.SetCount(2);
    EXPECT_EQ(array.GetCapacity(), 8u);
    array.SetCount(5);
    EXPECT_EQ(array[2], "two");
    EXPECT_EQ(array[3], "three");
    EXPECT_EQ(array[4], "four");
}

TEST(NArray, FreshSlotsHoldTheTypesDefault)
{
    NArray<WeightedPointer> weights;
    weights.SetCount(3);
    NArray<int*> pointers;
    pointers.SetCount(5);
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(weights[i].pointer, nullptr);
        // A default weight of 1 separates default construction from filling new storage with
        // zeros.
        EXPECT_EQ(weights[i].weight, 1.0f);
    }
    for (int* pointer : pointers)
        EXPECT_EQ(pointer, nullptr);
}

TEST(NArray, AddUniqueIndexOfAndContainsCompareByIdentity)
{
    // All three ints are 0, so a search that compared the pointed-to values would wrongly find &c.
    int a = 0, b = 0, c = 0;
    NArray<int*> array;
    array.Add(&a);
    array.Add(&b);
    array.Add(&a);
    EXPECT_EQ(array.IndexOf(&a), 0u); // the first of two
    EXPECT_EQ(array.IndexOf(&c), NArray<int*>::kNotFound);
    // A value already present gives the index of its first occurrence and leaves the count alone.
    EXPECT_EQ(array.AddUnique(&a), 0u);
    EXPECT_EQ(array.AddUnique(&b), 1u);
    EXPECT_EQ(array.GetCount(), 3u);
    EXPECT_FALSE(array.Contains(&c));
    EXPECT_EQ(array.AddUnique(&c), 3u);
    EXPECT_TRUE(array.Contains(&c));
    EXPECT_EQ(array.GetCount(), 4u);
}

TEST(NArray, AddingAnElementOfTheSameArrayWhileItGrows)
{
    NArray<std::string> array;
    array.Add(std::string(40, 'x'));
    array.Add(std::string(40, 'y'));
    // The array must be full here, so that the next Add has to replace the storage.
    ASSERT_EQ(array.GetCount(), array.GetCapacity());
    // The argument refers into the storage being replaced, so its value has to be secured before
    // the old block goes away. Forty characters exceed the usual small-string buffer, so the text
    // lives in its own allocation.
    array.Add(array[0]);
    EXPECT_EQ(array[2], std::string(40, 'x'));
}

TEST(NArray, AssignCopiesElementsAndSettingsDeeply)
{
    NArray<std::string> source;
    source.SetMinCapacity(8);
    source.Add("alpha");
    source.Add("beta");
    source.SetFixed(true);

    NArray<std::string> target;
    for (int i = 0; i < 20; ++i)
        target.Add("old");
    // The target takes over the fixed flag and minimum capacity along with the elements, and its
    // 20 old strings no longer count.
    target.Assign(source);
    EXPECT_EQ(target.GetCount(), 2u);
    EXPECT_TRUE(target.IsFixed());
    EXPECT_EQ(target.GetMinCapacity(), 8u);
    EXPECT_GE(target.GetCapacity(), 8u);
    EXPECT_EQ(target[1], "beta");

    // Writing to the target must not reach the source, so the two may not share storage.
    target[0] = "changed";
    EXPECT_EQ(source[0], "alpha");

    NArray<std::string> copy(source);
    EXPECT_EQ(copy.GetCount(), 2u);
    EXPECT_TRUE(copy.IsFixed());
    EXPECT_EQ(copy[0], "alpha");

    const NArray<std::string>& alias = copy;
    // This is a self-assignment through a reference; emptying the target before copying would lose
    // the elements.
    copy = alias;
    EXPECT_EQ(copy.GetCount(), 2u);
    EXPECT_EQ(copy[0], "alpha");
}

TEST(NArray, AssignOfAnUnfixedArrayAppliesTheShrinkRule)
{
    NArray<int> source = MakeArray(1, 2);
    NArray<int> target = MakeArray(2, 64);
    target.SetFixed(true);
    // The source's unfixed state replaces the target's flag before the shrink test. One element is
    // at most 64 / 4, so the capacity halves once to 32 and does not drop to the source's 2.
    target.Assign(source);
    EXPECT_FALSE(target.IsFixed());
    EXPECT_EQ(target.GetCount(), 1u);
    EXPECT_EQ(target.GetCapacity(), 32u); // the final shrink test halves once
}

TEST(NArray, AssignFromBufferStartsFromEmpty)
{
    const int data[] = {7, 8, 9, 10, 11};
    NArray<int> array = MakeArray(30, 64, 64);
    array.SetFixed(true);
    // The old storage, minimum of 64 and fixed flag are all dropped first, so five elements grow
    // from nothing to 8 slots.
    array.AssignFromBuffer(data, 5);
    EXPECT_EQ(Contents(array), (std::vector<int>{7, 8, 9, 10, 11}));
    EXPECT_EQ(array.GetCapacity(), 8u);
    EXPECT_EQ(array.GetMinCapacity(), 0u);
    EXPECT_FALSE(array.IsFixed());
}

TEST(NArray, MoveLeavesTheSourceEmpty)
{
    NArray<std::string> source;
    source.Add("kept");
    NArray<std::string> moved(std::move(source));
    // Reading the source after the move is intended: being empty without storage is part of what
    // is checked.
    EXPECT_EQ(source.GetCount(), 0u);
    EXPECT_EQ(source.GetItems(), nullptr);
    ASSERT_EQ(moved.GetCount(), 1u);
    EXPECT_EQ(moved[0], "kept");
}

namespace
{

int CompareInts(const int* a, const int* b, void* user)
{
    // Only whether user is null matters; any other pointer reverses the order. The subtraction
    // relies on differences that fit in an int, as the small test values do.
    const int sign = user ? -1 : 1;
    return sign * (*a - *b);
}

struct Tagged
{
    int key;
    char tag;
};

int CompareTaggedKeys(const Tagged* a, const Tagged* b, void* calls)
{
    // The user pointer must point to an int, since it is incremented without a null check.
    ++*static_cast<int*>(calls);
    return a->key - b->key;
}

} // namespace

TEST(QuickSort, SortsInPlaceInEitherDirection)
{
    const std::vector<std::vector<int>> inputs = {
        {3, 1, 2},
        {5, 4, 3, 2, 1},
        {1, 2, 3, 4, 5, 6},
        {9, -3, 9, 0, 7, -3, 12, 1, 1, 4},
        {2, 2, 2, 2},
    };
    for (const std::vector<int>& input : inputs)
    {
        int flag = 1;
        for (void* descending : {static_cast<void*>(nullptr), static_cast<void*>(&flag)})
        {
            std::vector<int> items = input;
            QuickSort(items.data(), uint32_t(items.size()), CompareInts, descending);
            // std::sort supplies the reference order. Equal ints cannot be told apart, so the
            // order among duplicates plays no part here.
            std::vector<int> expected = input;
            std::sort(expected.begin(), expected.end());
            if (descending)
                std::reverse(expected.begin(), expected.end());
            EXPECT_EQ(items, expected);
        }
    }
}

TEST(QuickSort, TwoEqualElementsAreExchanged)
{
    Tagged items[] = {{1, 'a'}, {1, 'b'}};
    int calls = 0;
    // The keys compare equal, yet the elements change places: the sort is not stable, and code
    // that needs ties in their original order must break them in the comparator.
    QuickSort(items, 2, CompareTaggedKeys, &calls);
    EXPECT_EQ(items[0].tag, 'b'); // the pivot, the second element, ends in front
    EXPECT_EQ(items[1].tag, 'a');
    EXPECT_EQ(calls, 1);
}

TEST(QuickSort, ZeroOrOneElementNeverCallsTheComparator)
{
    Tagged one[] = {{4, 'x'}};
    int calls = 0;
    QuickSort(one, 0, CompareTaggedKeys, &calls);
    QuickSort(one, 1, CompareTaggedKeys, &calls);
    // The element type is spelled out because it cannot be deduced from nullptr. With a count of 0
    // the pointer is not used.
    QuickSort<Tagged>(nullptr, 0, CompareTaggedKeys, &calls);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(one[0].tag, 'x');
}

TEST(QuickSort, SortsTheStorageOfPointerAndClassArrays)
{
    int values[] = {30, 10, 20};
    NArray<int*> pointers;
    for (int& value : values)
        pointers.Add(&value);
    // The comparator receives pointers to elements. The elements are themselves int*, hence the
    // double dereference, and sorting moves the pointers while values stays as it was.
    QuickSort(pointers.GetItems(), pointers.GetCount(),
              [](int* const* a, int* const* b, void*) { return **a - **b; }, nullptr);
    EXPECT_EQ(pointers[0], &values[1]);
    EXPECT_EQ(pointers[1], &values[2]);
    EXPECT_EQ(pointers[2], &values[0]);

    NArray<std::string> words;
    for (const char* word : {"pear", "apple", "fig", "banana"})
        words.Add(word);
    QuickSort(words.GetItems(), words.GetCount(),
              [](const std::string* a, const std::string* b, void*) { return a->compare(*b); }, nullptr);
    EXPECT_EQ(words[0], "apple");
    EXPECT_EQ(words[1], "banana");
    EXPECT_EQ(words[2], "fig");
    EXPECT_EQ(words[3], "pear");
}
