/*
 * Checks that nested list leases each get an empty list of their own with room ready, and that a
 * returned list is handed out again with its storage.
 */
#include "physics/NListLease.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace
{
template <typename T>
void ExpectNestedLeasesHaveRoom()
{
    // One level deeper than the levels made together.
    std::vector<std::unique_ptr<NListLease<T>>> leases;
    for (size_t level = 0; level <= NListLease<T>::kReadyLevels; ++level)
    {
        leases.push_back(std::make_unique<NListLease<T>>());
        NArray<T>& list = leases.back()->Get();
        EXPECT_EQ(list.GetCount(), 0u) << level;
        EXPECT_GE(list.GetCapacity(), NListLease<T>::kRoom) << level;
        for (size_t outer = 0; outer + 1 < leases.size(); ++outer)
            EXPECT_NE(&leases[outer]->Get(), &list) << level;
        // The item is still there when the lease ends, so a list passed on uncleared would fail a
        // later count.
        list.Add(T());
    }
}
} // namespace

TEST(NListLease, NestedLeasesGetTheirOwnEmptyListsWithRoomUpFront)
{
    ExpectNestedLeasesHaveRoom<uint32_t>();
    ExpectNestedLeasesHaveRoom<NCollisionHit>();
}

TEST(NListLease, AListGivenBackKeepsItsStorageForTheNextLease)
{
    const uint32_t* items = nullptr;
    {
        NListLease<uint32_t> lease;
        // Grows the list well past its room, so the capacity checked below has to come from this
        // storage.
        for (uint32_t i = 0; i < 4 * NListLease<uint32_t>::kRoom; ++i)
            lease.Get().Add(i);
        items = lease.Get().GetItems();
    }
    NListLease<uint32_t> again;
    EXPECT_EQ(again.Get().GetCount(), 0u);
    EXPECT_EQ(again.Get().GetItems(), items);
    EXPECT_GE(again.Get().GetCapacity(), 4 * NListLease<uint32_t>::kRoom);
}
