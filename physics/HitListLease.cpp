/*
 * Hands out pooled hit lists by lease depth, adding one only when nesting gets deeper than before.
 */
#include "physics/HitListLease.h"

#include <memory>
#include <vector>

namespace
{
std::vector<std::unique_ptr<NArray<NCollisionHit>>>& Pool()
{
    // Held by pointer, so growth never moves a list already leased.
    static std::vector<std::unique_ptr<NArray<NCollisionHit>>> pool;
    return pool;
}

uint32_t sDepth = 0;
} // namespace

NHitListLease::NHitListLease()
{
    auto& pool = Pool();
    if (sDepth == pool.size())
    {
        pool.push_back(std::make_unique<NArray<NCollisionHit>>());
        pool.back()->SetFixed(true); // emptying keeps the storage
    }
    mList = pool[sDepth++].get();
    mList->RemoveAll();
}

NHitListLease::~NHitListLease()
{
    mList->RemoveAll();
    // Leases must end in reverse order, or the next takes a list still in use.
    --sDepth;
}
