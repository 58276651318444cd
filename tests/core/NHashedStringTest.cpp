/*
 * Pins down the ids names get and what it costs to get them. An id holds the name's bucket, the
 * low ten bits of its case-folded hash, below its position in that bucket's chain. Tests that go
 * through FromText share the process registry, which keeps names from test to test, so they use
 * names of their own and compare positions relatively; tests needing exact positions or totals
 * build a local NHashedStringTable. The FixedName tests measure how far the registry's lookup
 * count moves around a call.
 */
#include "core/NHashedString.h"
#include "core/NIndexedNames.h"
#include "tests/support/SanitizerAllocationHooks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
#ifdef VELK_COUNT_ALLOCATIONS
// Atomic because the hook runs on whichever thread allocates. The flag limits the count to the
// stretch under test.
std::atomic<bool> gCounting{false};
std::atomic<int> gAllocations{0};

// Runs inside every allocation of the process once installed, so it must not allocate itself.
void CountAllocation(const volatile void*, size_t)
{
    if (gCounting)
        ++gAllocations;
}

// Hooks are installed as a pair, so the free side needs a function even though frees are not
// counted.
void IgnoreFree(const volatile void*) {}

// Gives FindOrAdd the bucket it expects from its caller; a name passed with a different bucket
// would be sought in the wrong chain.
int32_t BucketOf(const std::string& name)
{
    return static_cast<int32_t>(HashNameNoCase(name.c_str()) & NHashedString::kBucketMask);
}
#endif

struct HashCase
{
    const char* text;
    uint32_t hash;
    int32_t bucket;
};

TEST(NHashedString, HashFoldsAsciiCapitalsAndSignsHighBytes)
{
    // Each step multiplies by 33 and adds the byte. For "abc": 5381 * 33 + 97 = 177670, then
    // 5863208, then 193485963, whose low ten bits are 139. For the e-acute, 0xC3 counts as -61 and
    // 0xA9 as -87: 177512, then 5857809.
    const HashCase cases[] = {
        {"", 5381u, 261},           // the seed alone
        {"abc", 193485963u, 139},
        {"ABC", 193485963u, 139},   // capitals fold to lower case
        {"Abc", 193485963u, 139},
        {"\xC3\xA9", 5857809u, 529}, // UTF-8 e-acute: both bytes enter negatively
    };
    for (const HashCase& c : cases)
    {
        EXPECT_EQ(HashNameNoCase(c.text), c.hash) << c.text;
        EXPECT_EQ(static_cast<int32_t>(HashNameNoCase(c.text) & NHashedString::kBucketMask), c.bucket) << c.text;
    }
    // Only the 26 ASCII capitals fold: the upper-case e-acute keeps its own hash.
    EXPECT_NE(HashNameNoCase("\xC3\x89"), HashNameNoCase("\xC3\xA9"));
}

TEST(NHashedString, NullAndEmptyNamesHaveFixedIds)
{
    // Both names sit at position 0 of their chains, so the id equals the bucket: "null" hashes to
    // 2090557760, whose low ten bits are 320, and the empty text to 5381, which gives 261.
    EXPECT_EQ(gNullNameId.GetId(), 320);
    EXPECT_EQ(gEmptyNameId.GetId(), 261);
    EXPECT_EQ(NHashedString().GetId(), 320); // a default name is the null name

    for (const char* spelling : {"NULL", "null", "Null", "nUlL"})
    {
        EXPECT_EQ(NHashedString::FromText(spelling), gNullNameId) << spelling;
    }
    // A null pointer is the null name, whereas an empty text is a name of its own.
    EXPECT_EQ(NHashedString::FromText(nullptr), gNullNameId);
    EXPECT_STREQ(gNullNameId.GetText(), "NULL");

    EXPECT_EQ(NHashedString::FromText(""), gEmptyNameId);
    ASSERT_NE(gEmptyNameId.GetText(), nullptr);
    EXPECT_STREQ(gEmptyNameId.GetText(), "");
}

TEST(NHashedString, CaseVariantsShareTheFirstSpelling)
{
    // The first spelling registered is the one kept, so no earlier test in the process may use
    // this name in other capitals.
    const NHashedString first = NHashedString::FromText("CaseVariantFoo");
    const NHashedString second = NHashedString::FromText("CASEVARIANTFOO");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(second.GetText(), "CaseVariantFoo");
    EXPECT_EQ(first.GetBucket(), static_cast<int32_t>(HashNameNoCase("casevariantfoo") & 0x3FF));
}

TEST(NHashedString, CaseSensitiveLookupAddsItsOwnVariant)
{
    NHashedStringTable table;
    const int32_t bucket = static_cast<int32_t>(HashNameNoCase("Foo") & 0x3FF);
    // "Foo" falls in bucket 905, apart from 320 and 261 where a new table already has names, so
    // its chain starts empty and it takes position 0. The calls below grow the chain to Foo, FOO,
    // foo at 0, 1 and 2.
    ASSERT_EQ(table.FindOrAdd("Foo", bucket, false), 0);
    EXPECT_EQ(table.FindOrAdd("FOO", bucket, true), 1);  // exact bytes only
    EXPECT_EQ(table.FindOrAdd("FOO", bucket, false), 0); // either spelling finds the earlier one
    EXPECT_EQ(table.FindOrAdd("foo", bucket, true), 2);
    EXPECT_STREQ(table.GetText(1, bucket), "FOO");

    // Through the process registry: same bucket, a later position, its own text.
    const NHashedString foo = NHashedString::FromText("SensitiveFoo");
    const NHashedString upper = NHashedString::FromText("SENSITIVEFOO", true);
    EXPECT_NE(upper, foo);
    EXPECT_EQ(upper.GetBucket(), foo.GetBucket());
    // Only the order is certain here, since other names in the shared registry may lie between the
    // two.
    EXPECT_GT(upper.GetPosition(), foo.GetPosition());
    EXPECT_STREQ(upper.GetText(), "SENSITIVEFOO");
    // Leads back to the first spelling in the chain, and leaves an id that is already the first
    // one unchanged.
    EXPECT_EQ(upper.MakeCaseInsensitive(), foo);
    EXPECT_EQ(foo.MakeCaseInsensitive(), foo);
}

TEST(NHashedString, IdsBeyondAChainHaveNoText)
{
    const NHashedString known = NHashedString::FromText("ChainEndProbe");
    // Position 1000 in a chain that does hold a name, so the search has to run off its end rather
    // than meet an empty bucket.
    const NHashedString beyond((1000 << NHashedString::kBucketBits) | known.GetBucket());
    EXPECT_EQ(beyond.GetText(), nullptr);
    EXPECT_EQ(beyond.MakeCaseInsensitive(), gNullNameId);

    // A failed read leaves the registry unlocked for another thread.
    NHashedString fromThread;
    // A lock still held would stop the worker and hang the join. Asking from this thread would
    // prove less, as a recursive lock would let its owner in again.
    std::thread worker([&] { fromThread = NHashedString::FromText("ChainEndProbe"); });
    worker.join();
    EXPECT_EQ(fromThread, known);
    EXPECT_EQ(beyond.GetText(), nullptr);

    NHashedStringTable table;
    EXPECT_EQ(table.GetText(0, 5), nullptr); // empty chain
    EXPECT_EQ(table.GetText(-1, 261), nullptr);
    // Rows run from 0 to kRowCount - 1, so this is the first bucket out of range.
    EXPECT_EQ(table.GetText(0, NHashedStringTable::kRowCount), nullptr);
}

TEST(NHashedString, DistinctTextsKeepDistinctIds)
{
    NHashedStringTable table;
    // Fill one bucket with several texts by searching for hash collisions.
    const int32_t bucket = static_cast<int32_t>(HashNameNoCase("seed") & 0x3FF);
    std::string names[4];
    int found = 0;
    // Runs until four names share the bucket, with no other limit; about one candidate in 1024
    // fits.
    for (int i = 0; found < 4; ++i)
    {
        std::string name = "n" + std::to_string(i);
        if (static_cast<int32_t>(HashNameNoCase(name.c_str()) & 0x3FF) == bucket)
        {
            names[found++] = name;
        }
    }
    const int32_t start = table.FindOrAdd(names[0].c_str(), bucket, false);
    // The first pass adds the names in order and the second must find them again at the same
    // positions, though all share one chain.
    for (int pass = 0; pass < 2; ++pass)
    {
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ(table.FindOrAdd(names[i].c_str(), bucket, false), start + i) << names[i];
        }
    }
}

TEST(NHashedString, LongNamesMatchTheirOwnEntry)
{
    // Both the match and the stored text must cover all 600 characters; a name cut short on the
    // way would fail the last comparison.
    const std::string longName(600, 'x');
    const NHashedString first = NHashedString::FromText(longName.c_str());
    const NHashedString again = NHashedString::FromText(longName.c_str());
    EXPECT_EQ(first, again);
    EXPECT_EQ(std::string(first.GetText()), longName);
}

// Names last as long as the registry: new ones share its blocks instead of
// each taking heap allocations of its own, so a fuzz input that meets new
// names leaves nothing behind for the fuzzer's per-input leak check. A read
// past a name's end is still caught (with AddressSanitizer).
TEST(NHashedStringTable, NewNamesTakeNoAllocationsOfTheirOwn)
{
#ifndef VELK_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted through AddressSanitizer's hooks";
#else
    // Static, so that repeating the test in one process does not install the hooks twice. The
    // installer returns 0 on failure.
    static const int installed = __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree);
    ASSERT_NE(installed, 0);
    NHashedStringTable table;
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i)
        names.push_back("block name " + std::to_string(i));
    const std::string huge(100 * 1024, 'h'); // longer than a block
    std::vector<int32_t> positions;
    positions.reserve(names.size()); // only the table's allocations are counted
    gAllocations = 0;
    gCounting = true;
    // The names exist already and BucketOf takes them by reference, so the loop makes no strings
    // of its own that would be counted.
    for (const std::string& name : names)
        positions.push_back(table.FindOrAdd(name.c_str(), BucketOf(name), false));
    // Switched off before the checks, since the test framework may allocate, and before the huge
    // name, whose memory is not part of the limit.
    gCounting = false;
    EXPECT_LE(gAllocations, 1); // the table's first block
    const int32_t hugePosition = table.FindOrAdd(huge.c_str(), BucketOf(huge), false);
    // Shows that ordinary names can still be added once an oversized one has been stored.
    const int32_t after = table.FindOrAdd("after the huge one", BucketOf("after the huge one"), false);

    // Ids, lookups and reverse lookups as ever.
    for (size_t i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(table.FindOrAdd(names[i].c_str(), BucketOf(names[i]), false), positions[i]);
        EXPECT_EQ(table.GetText(positions[i], BucketOf(names[i])), names[i]);
    }
    EXPECT_EQ(table.GetText(hugePosition, BucketOf(huge)), huge);
    EXPECT_STREQ(table.GetText(after, BucketOf("after the huge one")), "after the huge one");

    const char* text = table.GetText(positions[7], BucketOf(names[7]));
    // The offset skips the terminating zero and lands on the first byte after the name. The
    // volatile read keeps the compiler from dropping it, and the death test runs it in a child
    // process so that this one survives.
    EXPECT_DEATH((void)*const_cast<volatile const char*>(text + names[7].size() + 1), "use-after-poison");
#endif
}

TEST(NHashedString, OrdersAsSignedIds)
{
    // Compared as unsigned numbers, -5 would come after 3.
    EXPECT_LT(NHashedString(-5), NHashedString(3));
    // 261 against 320: the order follows the ids, not the alphabet.
    EXPECT_LT(gEmptyNameId, gNullNameId);
}

TEST(NHashedString, ConcurrentLookupsAgree)
{
    constexpr int kThreads = 3;
    constexpr int kNames = 200;
    NHashedString ids[kThreads][kNames];
    std::thread threads[kThreads];
    for (int t = 0; t < kThreads; ++t)
    {
        threads[t] = std::thread([&ids, t] {
            for (int i = 0; i < kNames; ++i)
            {
                const std::string name = "Concurrent" + std::to_string(i);
                // Each thread writes only its own row, so the array needs no lock; the threads
                // compete only inside the registry, where all of them add the same names.
                ids[t][i] = NHashedString::FromText(name.c_str());
            }
        });
    }
    for (std::thread& thread : threads)
    {
        thread.join();
    }
    for (int i = 0; i < kNames; ++i)
    {
        EXPECT_EQ(ids[1][i], ids[0][i]);
        EXPECT_EQ(ids[2][i], ids[0][i]);
        EXPECT_EQ(std::string(ids[0][i].GetText()), "Concurrent" + std::to_string(i));
    }
}

TEST(NHashedStringTable, StatsOfFifteenHundredNames)
{
    NHashedStringTable table; // starts with "NULL" and ""
    for (int i = 0; i < 1498; ++i)
    {
        const std::string name = "stat" + std::to_string(i);
        table.FindOrAdd(name.c_str(), static_cast<int32_t>(HashNameNoCase(name.c_str()) & 0x3FF), false);
    }
    const NHashedStringTable::Stats stats = table.GetStats();
    EXPECT_EQ(stats.rows, 1024);
    EXPECT_EQ(stats.total, 1500);
    EXPECT_EQ(stats.shortest, 0); // some bucket is still empty
    // 1500 names in 1024 rows force at least one row to hold two.
    EXPECT_GT(stats.longest, 1);
    char text[32]; // the console prints the mean with "%f"
    std::snprintf(text, sizeof text, "Mean: %f", stats.mean);
    // 1500 / 1024 = 1.46484375, which "%f" rounds to six decimals.
    EXPECT_STREQ(text, "Mean: 1.464844");
    EXPECT_FLOAT_EQ(stats.standardDeviation * stats.standardDeviation, stats.variance);
    EXPECT_GT(stats.variance, 0.0f);
}

TEST(NHashedStringTable, FreshTableHoldsOnlyNullAndEmpty)
{
    NHashedStringTable table;
    const NHashedStringTable::Stats stats = table.GetStats();
    EXPECT_EQ(stats.total, 2);
    // The two names lie in different buckets, so no chain is longer than one.
    EXPECT_EQ(stats.longest, 1);
    EXPECT_STREQ(table.GetText(0, 320), "NULL");
    EXPECT_STREQ(table.GetText(0, 261), "");
}

// What a piece of work looks up by text in the process registry.
uint64_t Lookups()
{
    // The count covers the whole process, so tests compare it before and after a call, with no
    // other thread looking names up in between.
    return NHashedStringTable::GetInstance()->GetLookupCount();
}

TEST(FixedName, IsLookedUpAtTheFirstCallOnlyAndIsTheNamesId)
{
    const uint64_t before = Lookups();
    // This must be the first call for this name in the process; after an earlier one the count
    // would not move.
    const NHashedString first = FixedName<"FixedNameTest_Once">();
    EXPECT_EQ(Lookups(), before + 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FixedName<"FixedNameTest_Once">(), first);
    EXPECT_EQ(Lookups(), before + 1);
    EXPECT_EQ(NHashedString::FromText("fixednametest_once"), first);
}

TEST(FixedName, IndexedNamesAreMadeAndLookedUpOncePerIndex)
{
    const uint64_t before = Lookups();
    // Each index is remembered by itself: asking for 2 and then 0 costs two lookups, and repeating
    // either costs none.
    const NHashedString second = IndexedName<"FixedNameTest_Row[%d]">(2);
    const NHashedString zero = IndexedName<"FixedNameTest_Row[%d]">(0);
    EXPECT_EQ(Lookups(), before + 2);
    EXPECT_EQ(IndexedName<"FixedNameTest_Row[%d]">(2), second);
    EXPECT_EQ(IndexedName<"FixedNameTest_Row[%d]">(0), zero);
    EXPECT_EQ(Lookups(), before + 2);
    EXPECT_STREQ(second.GetText(), "FixedNameTest_Row[2]");
    EXPECT_STREQ(IndexedName<"FixedNameTest_Step%02d">(7).GetText(), "FixedNameTest_Step07");
    // Past the kept range and below it, each call looks the name up.
    const uint64_t far = Lookups();
    EXPECT_STREQ(IndexedName<"FixedNameTest_Row[%d]">(1 << 20).GetText(), "FixedNameTest_Row[1048576]");
    EXPECT_STREQ(IndexedName<"FixedNameTest_Row[%d]">(-1).GetText(), "FixedNameTest_Row[-1]");
    EXPECT_EQ(Lookups(), far + 2);
}

TEST(FixedName, AKeptNameInATableIsLookedUpAtItsFirstRequestOnly)
{
    static const NKeptName kTable[] = {"FixedNameTest_First", "FixedNameTest_Second"};
    const uint64_t before = Lookups();
    // Only the second entry is asked for, so a rise of one also shows that the first was not
    // looked up along with it.
    const NHashedString second = kTable[1].Id();
    EXPECT_EQ(kTable[1].Id(), second);
    EXPECT_EQ(Lookups(), before + 1);
    EXPECT_EQ(second, NHashedString::FromText("FixedNameTest_Second"));
    EXPECT_STREQ(kTable[0].GetText(), "FixedNameTest_First");
    EXPECT_EQ(NKeptName(nullptr).Id(), gNullNameId);
}

} // namespace
