// The hash map against a plain map: random insertions, overwrites and
// removals of keys handed out in sequence (as handle numbers are) and of
// addresses leave the same entries.

#include "core/NHashMap.h"


#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace
{
// Random steps over keys drawn by nextKey, every key probed against the
// plain map after each step: insertions come in bursts and removals in
// runs, so runs of the table grow long and are cut in their middles.
template <typename K>
void CompareWithPlainMap(uint32_t seed, uint32_t universe, K (*keyOf)(uint32_t))
{
    std::mt19937 random(seed);
    NHashMap<K, uint32_t> map;
    std::map<K, uint32_t> plain;
    for (int step = 0; step < 4000; ++step)
    {
        const K key = keyOf(1 + static_cast<uint32_t>(random() % universe));
        const uint32_t value = static_cast<uint32_t>(random());
        switch (random() % 4)
        {
        case 0:
        case 1:
            map.Set(key, value);
            plain[key] = value;
            break;
        case 2:
            map.Erase(key);
            plain.erase(key);
            break;
        default:
            if (random() % 64 == 0)
            {
                map.RemoveAll();
                plain.clear();
            }
            else
            {
                // FindOrInsert of a missing key stores a zero.
                EXPECT_EQ(map.FindOrInsert(key), plain[key]);
            }
        }
        ASSERT_EQ(map.GetCount(), plain.size()) << "seed " << seed << ", step " << step;
        for (uint32_t n = 1; n <= universe; ++n)
        {
            const auto found = plain.find(keyOf(n));
            const uint32_t* value = map.Find(keyOf(n));
            ASSERT_EQ(value != nullptr, found != plain.end()) << "seed " << seed << ", step " << step << ", key " << n;
            if (value != nullptr)
            {
                ASSERT_EQ(*value, found->second) << "seed " << seed << ", step " << step;
            }
        }
    }
}

uint32_t Number(uint32_t n)
{
    return n;
}

// Addresses 16 bytes apart, as blocks of one size come.
const void* Address(uint32_t n)
{
    return reinterpret_cast<const void*>(uintptr_t(0x10000) + 16u * n);
}

TEST(NHashMap, HoldsWhatAPlainMapHolds)
{
    for (uint32_t seed = 1; seed <= 12; ++seed)
    {
        CompareWithPlainMap<uint32_t>(seed, 12 + 40 * seed, &Number);
        CompareWithPlainMap<const void*>(seed, 12 + 40 * seed, &Address);
    }
}

TEST(NHashMap, TheEmptyKeyIsNeverStoredOrFound)
{
    NHashMap<uint32_t, int> map;
    EXPECT_EQ(map.Find(0), nullptr);
    map.Erase(0);
    map.Set(7, 1);
    EXPECT_EQ(map.Find(0), nullptr);
    EXPECT_EQ(map.GetCount(), 1u);
}
} // namespace
