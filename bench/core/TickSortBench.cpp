// Sorting a tick group's live list of 1,000 to 20,000 tickables, all of
// priority 0 as in this game or of three priorities mixed: the array's
// quicksort with CompareTickPriority against NTickSorter, which leaves the
// same order. Each iteration sorts a copy of the list as it was made.

#include "core/NTickMgr.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace
{
// A tickable of no group, for the sort alone.
class Ranked : public NTickable
{
public:
    explicit Ranked(int32_t priority) : NTickable(0) { mTickPriority = priority; }
    void Tick(float, uint8_t) override {}
    void LateTick(float, uint8_t) override {}
};

// state.range(0) tickables with state.range(1) priorities, in random order.
struct Group
{
    explicit Group(const benchmark::State& state)
    {
        std::mt19937 random(1);
        const auto priorities = uint32_t(state.range(1));
        for (int64_t i = 0; i < state.range(0); ++i)
        {
            members.push_back(std::make_unique<Ranked>(int32_t(random() % priorities)));
            list.push_back(members.back().get());
        }
    }

    std::vector<std::unique_ptr<Ranked>> members;
    std::vector<NTickable*> list;
};

void BM_QuickSortTickables(benchmark::State& state)
{
    Group group(state);
    for (auto _ : state)
    {
        std::vector<NTickable*> list = group.list;
        QuickSort(list.data(), uint32_t(list.size()), CompareTickPriority, nullptr);
        benchmark::DoNotOptimize(list.data());
    }
}

void BM_TickSorter(benchmark::State& state)
{
    Group group(state);
    NTickSorter sorter;
    for (auto _ : state)
    {
        std::vector<NTickable*> list = group.list;
        sorter.Sort(list.data(), uint32_t(list.size()));
        benchmark::DoNotOptimize(list.data());
    }
}

void Sizes(benchmark::internal::Benchmark* bench)
{
    for (int64_t priorities : {1, 3})
    {
        for (int64_t count : {1000, 5000, 20000})
            bench->Args({count, priorities});
    }
    bench->ArgNames({"tickables", "priorities"})->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_QuickSortTickables)->Apply(Sizes);
BENCHMARK(BM_TickSorter)->Apply(Sizes);
} // namespace

BENCHMARK_MAIN();
