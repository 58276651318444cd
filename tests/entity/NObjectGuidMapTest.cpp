#include "entity/NObjectGuidMap.h"

#include "entity/EntitySpawn.h"
#include "entity/NEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace
{
// Entities ordered as the map orders its keys: by address.
std::vector<std::unique_ptr<NEntity>> MakeEntities(size_t count)
{
    std::vector<std::unique_ptr<NEntity>> entities;
    for (size_t i = 0; i < count; ++i)
        entities.push_back(std::make_unique<NEntity>());
    std::sort(entities.begin(), entities.end(),
              [](const auto& a, const auto& b) { return NTreeKeyOrder<NEntity*>::Less(a.get(), b.get()); });
    return entities;
}

// What a walk of every entry in key order finds: the last entry with the GUID.
NEntity* LastByWalk(const NObjectGuidMap& map, uint32_t guid)
{
    NEntity* result = nullptr;
    for (const auto* node = map.GetFirst(); node != nullptr; node = node->Successor())
    {
        if (node->GetValue() == guid)
            result = node->GetKey();
    }
    return result;
}
} // namespace

// Entities sharing a GUID: the one last in key order is found; erasing it or
// giving it another GUID hands the GUID on to the one before.
TEST(NObjectGuidMap, TheLastEntityInKeyOrderWithTheGuidIsFound)
{
    const auto entities = MakeEntities(5);
    auto e = [&entities](int i) { return i < 0 ? nullptr : entities[size_t(i)].get(); };
    // After each change: the entity found for GUID 7 and for -1 (-1: none).
    auto expect = [&e](const char* step, int last7, int lastNone) {
        SCOPED_TRACE(step);
        EXPECT_EQ(FindObjectByGuid(7), e(last7));
        EXPECT_EQ(FindObjectByGuid(kNoSpawnGuid), e(lastNone));
        // Neighbouring GUIDs, and 0 (what Find answers for an entity not entered), have none.
        EXPECT_EQ(FindObjectByGuid(6), nullptr);
        EXPECT_EQ(FindObjectByGuid(8), nullptr);
        EXPECT_EQ(FindObjectByGuid(0), nullptr);
    };
    gObjectGuids.Clear();
    gObjectGuids.Set(e(1), 7);
    gObjectGuids.Set(e(3), 7);
    gObjectGuids.Set(e(2), 7);
    gObjectGuids.Set(e(0), kNoSpawnGuid);
    gObjectGuids.Set(e(4), kNoSpawnGuid);
    expect("as entered", 3, 4);
    gObjectGuids.Erase(e(3));
    expect("the last erased", 2, 4);
    gObjectGuids.Set(e(2), kNoSpawnGuid);
    expect("the last given another GUID", 1, 4);
    gObjectGuids.Erase(e(3));
    expect("an entity not entered erased", 1, 4);
    gObjectGuids.Set(e(0), 7);
    expect("one before the last entered with the GUID", 1, 4);
    gObjectGuids.Erase(e(4));
    expect("the last without a GUID erased", 1, 2);
    gObjectGuids.Clear();
    expect("cleared", -1, -1);
    EXPECT_EQ(gObjectGuids.GetCount(), 0u);
}

// Held-out cases: random entries, changes and removals over a few GUIDs; after
// every step each GUID finds what a walk of every entry finds.
TEST(NObjectGuidMap, RandomChangesFindWhatAWalkOfEveryEntryFinds)
{
    const auto entities = MakeEntities(40);
    const uint32_t guids[] = {0, 1, 2, 0x1F, 0xC0000000u, kNoSpawnGuid};
    std::mt19937 random(72);
    auto pick = [&random](size_t count) { return size_t(std::uniform_int_distribution<size_t>(0, count - 1)(random)); };
    NObjectGuidMap map;
    for (int step = 0; step < 3000; ++step)
    {
        SCOPED_TRACE(step);
        NEntity* entity = entities[pick(entities.size())].get();
        const size_t action = pick(20);
        if (action == 0)
            map.Clear();
        else if (action < 8)
            map.Erase(entity);
        else
            map.Set(entity, guids[pick(std::size(guids))]);
        for (uint32_t guid : guids)
            ASSERT_EQ(map.FindLast(guid), LastByWalk(map, guid)) << guid;
    }
}
