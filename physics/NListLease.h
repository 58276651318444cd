#pragma once
// Scratch lists for the collision queries and the components that run them
// during a fixed step (moves, ground probes, activation and overlap checks).
// A lease takes the list of the next nesting level, emptied: a query started
// from a callback of another (a touch event that moves some other entity)
// gets a list of its own, and the lists keep their storage from query to
// query. Every list starts with room for kRoom elements and the first
// kReadyLevels levels are made together, so a step of play allocates only
// when a query meets more than that. One pool per element type. Main thread
// only.

#include "core/NArray.h"
#include "physics/NCollisionHit.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

template <typename T>
class NListLease
{
public:
    static constexpr uint32_t kRoom = sizeof(T) * 64 < 16384 ? 16384 / sizeof(T) : 64; // about 16 KiB
    static constexpr size_t kReadyLevels = 4;

    NListLease()
    {
        auto& pool = Pool();
        if (Depth() == pool.size())
        {
            if (pool.empty())
                pool.reserve(4 * kReadyLevels);
            const size_t levels = std::max(pool.size() + 1, kReadyLevels);
            while (pool.size() < levels)
            {
                pool.push_back(std::make_unique<NArray<T>>());
                pool.back()->SetFixed(true); // emptying keeps the storage
                pool.back()->Reserve(kRoom);
            }
        }
        mList = pool[Depth()++].get();
        mList->RemoveAll();
    }
    ~NListLease()
    {
        mList->RemoveAll();
        --Depth();
    }
    NListLease(const NListLease&) = delete;
    NListLease& operator=(const NListLease&) = delete;

    NArray<T>& Get() { return *mList; }

private:
    static std::vector<std::unique_ptr<NArray<T>>>& Pool()
    {
        static std::vector<std::unique_ptr<NArray<T>>> pool;
        return pool;
    }
    static size_t& Depth()
    {
        static size_t depth = 0;
        return depth;
    }

    NArray<T>* mList;
};

using NHitListLease = NListLease<NCollisionHit>;
