#pragma once
// Hit lists for the queries that components run during a fixed step (moves,
// ground probes, activation and overlap checks). A lease takes the list of the
// next nesting level, emptied: a query started from a callback of another (a
// touch event that moves some other entity) gets a list of its own, and the
// lists keep their storage from query to query, so a step allocates only
// while a list grows. Main thread only.

#include "core/NArray.h"
#include "physics/NCollisionHit.h"

#include <cstdint>

class NHitListLease
{
public:
    NHitListLease();
    ~NHitListLease();
    NHitListLease(const NHitListLease&) = delete;
    NHitListLease& operator=(const NHitListLease&) = delete;

    NArray<NCollisionHit>& Get() { return *mList; }

private:
    NArray<NCollisionHit>* mList;
};
