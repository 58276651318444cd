#pragma once
// The spawn-and-delete loop of the body benchmarks: each iteration spawns a
// number of bodies, ticks them once (and runs what else the caller has
// happen to them in play), deletes them and ticks once more (the tick closes
// what the deletions left), and times either the spawning or the deleting. A first round, untimed, takes the memory from the system,
// as a game that has had that many bodies once has it: otherwise a count run
// once, the largest, would pay for that alone.

#include "core/NTickMgr.h"

#include <benchmark/benchmark.h>

// spawnAll(count) makes count bodies; deleteAll() deletes every one of them;
// inPlay() runs after the first tick, untimed.
template <typename SpawnAll, typename DeleteAll, typename InPlay = void (*)()>
void SpawnAndDelete(benchmark::State& state, bool timeDeleting, SpawnAll spawnAll, DeleteAll deleteAll,
                    InPlay inPlay = [] {})
{
    constexpr uint8_t kAllGroups = kFrameGroup | kFixedStepGroup | kLateGroup;
    const int count = static_cast<int>(state.range(0));
    spawnAll(count);
    NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
    inPlay();
    deleteAll();
    NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
    for (auto _ : state)
    {
        if (timeDeleting)
            state.PauseTiming();
        spawnAll(count);
        if (!timeDeleting)
            state.PauseTiming();
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
        inPlay();
        if (timeDeleting)
            state.ResumeTiming();
        deleteAll();
        NTickMgr::GetInstance()->Tick(0.0f, kAllGroups);
        if (!timeDeleting)
            state.ResumeTiming();
    }
    state.counters["bodies"] = count;
}
