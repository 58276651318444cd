#include "core/NTickMgr.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr float kDt = 0.5f;

// Every test starts and ends without a manager.
struct FreshTickMgr
{
    FreshTickMgr() { NTickMgr::DestroyInstance(); }
    ~FreshTickMgr() { NTickMgr::DestroyInstance(); }
};

// Writes "T<name>/<mask>" or "L<name>/<mask>" into a shared record for each
// call; a zero-length tick shows as "T<name>0/<mask>".
class Probe : public NTickable
{
public:
    Probe(std::string& calls, std::string name, uint8_t mask, int32_t priority = 0)
        : NTickable(mask), mCalls(calls), mName(std::move(name))
    {
        mTickPriority = priority;
    }

    void Tick(float dt, uint8_t mask) override
    {
        Record('T', dt, mask);
        if (onTick)
            onTick(dt);
    }
    void LateTick(float dt, uint8_t mask) override
    {
        Record('L', dt, mask);
        if (onLateTick)
            onLateTick(dt);
    }

    const std::string& Name() const { return mName; }

    std::function<void(float)> onTick;
    std::function<void(float)> onLateTick;

private:
    void Record(char kind, float dt, uint8_t mask)
    {
        if (!mCalls.empty())
            mCalls += ' ';
        mCalls += kind + mName + (dt == 0.0f ? "0/" : "/") + std::to_string(mask);
    }

    std::string& mCalls;
    std::string mName;
};

// Ticks once and hands back what was recorded.
std::string TickOnce(std::string& calls, uint8_t mask)
{
    calls.clear();
    NTickMgr::GetInstance()->Tick(kDt, mask);
    return calls;
}

TEST(NTickMgr, TicksByPriorityThenLateTicks)
{
    FreshTickMgr fresh;
    std::string calls;
    Probe p5(calls, "p5", 2, 5);
    Probe n1(calls, "n1", 2, -1);
    Probe p2(calls, "p2", 2, 2);

    // A tick of another group in between still leaves group 2 sorted.
    EXPECT_EQ(TickOnce(calls, 1), "");
    EXPECT_EQ(TickOnce(calls, 2), "Tn1/2 Tp2/2 Tp5/2 Ln1/2 Lp2/2 Lp5/2");
}

// The order the array's quicksort leaves a list in, as the manager's sort
// must leave a live list.
void QuickSorted(std::vector<NTickable*>& list)
{
    QuickSort(list.data(), uint32_t(list.size()), CompareTickPriority, nullptr);
}

// What a tick of mask walks over list records, null slots skipped.
std::string Walk(const std::vector<NTickable*>& list, uint8_t mask)
{
    std::string ticks;
    std::string lateTicks;
    const std::string suffix = "/" + std::to_string(mask);
    for (NTickable* entry : list)
    {
        if (entry == nullptr)
            continue;
        ticks += (ticks.empty() ? "T" : " T") + static_cast<Probe*>(entry)->Name() + suffix;
        lateTicks += " L" + static_cast<Probe*>(entry)->Name() + suffix;
    }
    return ticks + lateTicks;
}

void Erase(std::vector<NTickable*>& list, const NTickable* entry)
{
    list.erase(std::find(list.begin(), list.end(), entry));
}

TEST(NTickMgr, EqualPrioritiesTickInTheOrderTheQuickSortLeaves)
{
    FreshTickMgr fresh;
    std::string calls;
    // Enough members, with two priorities interleaved, for the sort to work.
    std::vector<std::unique_ptr<Probe>> members;
    std::vector<NTickable*> live; // group 4's list as the sorts leave it
    for (int i = 0; i < 40; ++i)
    {
        members.push_back(std::make_unique<Probe>(calls, std::to_string(i), 4, i % 3 == 0 ? 1 : 0));
        live.push_back(members.back().get());
    }
    Erase(live, members[10].get());
    members[10].reset(); // leaving keeps the order of the others
    // Made during a tick of group 2, it waits in group 4's pending list while
    // a later one joins group 4 at once.
    Probe host(calls, "h", 2);
    std::unique_ptr<Probe> early;
    host.onTick = [&](float) {
        if (!early)
            early = std::make_unique<Probe>(calls, "e", 6);
    };
    TickOnce(calls, 2);
    QuickSorted(live);
    Probe late(calls, "l", 4);
    live.push_back(&late);
    TickOnce(calls, 4); // "e" joins the live list
    QuickSorted(live);
    live.push_back(early.get());
    QuickSorted(live);

    EXPECT_EQ(TickOnce(calls, 4), Walk(live, 4));
    // Nothing joined: no sort, the same order.
    EXPECT_EQ(TickOnce(calls, 4), Walk(live, 4));
}

TEST(NTickMgr, EveryGroupIsSortedAgainWhenOneGrew)
{
    FreshTickMgr fresh;
    std::string calls;
    Probe a(calls, "a", 1);
    Probe b(calls, "b", 1);
    // The sort of two equal priorities exchanges them.
    EXPECT_EQ(TickOnce(calls, 1), "Tb/1 Ta/1 Lb/1 La/1");
    EXPECT_EQ(TickOnce(calls, 1), "Tb/1 Ta/1 Lb/1 La/1");
    // A member joining group 2 sorts group 1 as well.
    Probe c(calls, "c", 2);
    EXPECT_EQ(TickOnce(calls, 1), "Ta/1 Tb/1 La/1 Lb/1");
    // One of no group joins nothing and sorts nothing.
    Probe none(calls, "x", 8);
    EXPECT_EQ(TickOnce(calls, 1), "Ta/1 Tb/1 La/1 Lb/1");
}

// Members leave in numbers, outside ticks and during them, from one group
// and from two. One that leaves during a tick of another group leaves a null
// slot in that group's list, which stays in its sort until its own tick.
TEST(NTickMgr, MembersLeavingInAndOutsideTicksTickInTheQuickSortsOrder)
{
    FreshTickMgr fresh;
    std::string calls;
    std::vector<std::unique_ptr<Probe>> members;
    std::vector<NTickable*> live; // group 4's list as the sorts leave it
    const auto make = [&](const std::string& name, int32_t priority) {
        members.push_back(std::make_unique<Probe>(calls, name, 6, priority));
        live.push_back(members.back().get());
    };
    for (int i = 0; i < 30; ++i)
        make(std::to_string(i), i % 4 == 0 ? 1 : 0);
    TickOnce(calls, 6);
    QuickSorted(live);
    // More than half of the list goes at once, between ticks.
    for (int i : {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 2, 6, 10})
    {
        Erase(live, members[size_t(i)].get());
        members[size_t(i)].reset();
    }
    make("n", 0); // joins after the holes
    // During a tick of group 2 one leaves that has ticked, one that has
    // not, and one is made and leaves again before the tick is over.
    bool left = false;
    members[4]->onTick = [&](float) {
        if (std::exchange(left, true))
            return;
        *std::find(live.begin(), live.end(), members[0].get()) = nullptr;
        *std::find(live.begin(), live.end(), members[28].get()) = nullptr;
        members[0].reset();
        members[28].reset();
        auto passing = std::make_unique<Probe>(calls, "p", 6);
    };
    QuickSorted(live); // the tick sorts before its walk
    TickOnce(calls, 2);
    make("m", 1);
    QuickSorted(live);

    EXPECT_EQ(TickOnce(calls, 4), Walk(live, 4));
    members[12].reset(); // its slot in group 4 moved when the list was closed
    EXPECT_EQ(TickOnce(calls, 4).find("T12/"), std::string::npos);
}

TEST(NTickMgr, MemberOfTwoGroupsIsTickedWithEachMask)
{
    FreshTickMgr fresh;
    std::string calls;
    Probe actor(calls, "a", 6);
    Probe none(calls, "x", 8); // no group bit: never registered

    EXPECT_EQ(TickOnce(calls, 2), "Ta/2 La/2");
    EXPECT_EQ(TickOnce(calls, 4), "Ta/4 La/4");
    EXPECT_EQ(TickOnce(calls, 1), "");
    // A combined mask walks each of its groups, so a member of both runs twice.
    EXPECT_EQ(TickOnce(calls, 6), "Ta/6 Ta/6 La/6 La/6");
    EXPECT_EQ(TickOnce(calls, 0xF8), "");
}

TEST(NTickMgr, PausedTickableIsSkippedButStaysRegistered)
{
    FreshTickMgr fresh;
    std::string calls;
    Probe host(calls, "h", 2);
    Probe paused(calls, "p", 2, 1);
    paused.SetPaused(true);
    std::unique_ptr<Probe> child;
    host.onTick = [&](float) {
        if (!child)
        {
            child = std::make_unique<Probe>(calls, "c", 2, 2);
            child->SetPaused(true);
        }
    };

    EXPECT_EQ(TickOnce(calls, 2), "Th/2 Lh/2"); // the paused child gets no zero tick either
    paused.SetPaused(false);
    child->SetPaused(false);
    EXPECT_EQ(TickOnce(calls, 2), "Th/2 Tp/2 Tc/2 Lh/2 Lp/2 Lc/2");
}

TEST(NTickMgr, TickableCreatedDuringTickGetsZeroTickInSameCall)
{
    FreshTickMgr fresh;
    std::string calls;
    Probe host(calls, "h", 2);
    std::unique_ptr<Probe> child;
    host.onTick = [&](float) {
        if (!child)
            child = std::make_unique<Probe>(calls, "c", 6, 1);
    };

    EXPECT_EQ(TickOnce(calls, 2), "Th/2 Lh/2 Tc0/2 Lc0/2");
    EXPECT_EQ(TickOnce(calls, 2), "Th/2 Tc/2 Lh/2 Lc/2");
    // It still waits in group 4's pending list, so its first tick there is a
    // zero tick of the post-tick pass.
    EXPECT_EQ(TickOnce(calls, 4), "Tc0/4 Lc0/4");
    EXPECT_EQ(TickOnce(calls, 4), "Tc/4 Lc/4");
}

TEST(NTickMgr, TickableDestroyedDuringTickIsNotTickedAgain)
{
    FreshTickMgr fresh;
    std::string calls;
    Probe killer(calls, "k", 2, 0);
    auto victim = std::make_unique<Probe>(calls, "v", 2, 1);
    Probe after(calls, "a", 2, 2);
    killer.onTick = [&](float) { victim.reset(); };

    EXPECT_EQ(TickOnce(calls, 2), "Tk/2 Ta/2 Lk/2 La/2");
    EXPECT_EQ(TickOnce(calls, 2), "Tk/2 Ta/2 Lk/2 La/2");
}

TEST(NTickMgr, TickableCreatedAndDestroyedInOneTickIsNeverTicked)
{
    FreshTickMgr fresh;
    std::string calls;
    Probe host(calls, "h", 2);
    std::unique_ptr<Probe> shortLived;
    host.onTick = [&](float) { shortLived = std::make_unique<Probe>(calls, "s", 2); };
    host.onLateTick = [&](float) { shortLived.reset(); };

    EXPECT_EQ(TickOnce(calls, 2), "Th/2 Lh/2");
    EXPECT_EQ(TickOnce(calls, 2), "Th/2 Lh/2");
}

TEST(NTickMgr, TickableDestroyedInPostTickPassIsSkipped)
{
    FreshTickMgr fresh;
    std::string calls;
    Probe host(calls, "h", 2);
    std::unique_ptr<Probe> first;
    std::unique_ptr<Probe> second;
    host.onTick = [&](float) {
        if (first)
            return;
        first = std::make_unique<Probe>(calls, "f", 2, 1);
        second = std::make_unique<Probe>(calls, "s", 2, 2);
        first->onTick = [&](float) { second.reset(); };
    };

    EXPECT_EQ(TickOnce(calls, 2), "Th/2 Lh/2 Tf0/2 Lf0/2");
    EXPECT_EQ(TickOnce(calls, 2), "Th/2 Tf/2 Lh/2 Lf/2");
}

// An application that logs, for the mid-post-tick diagnostics.
class LoggingApp : public NCoreApp
{
public:
    static void Install() { SetInstance(new LoggingApp()); }
    bool IsBareCore() const override { return false; }

private:
    LoggingApp() { SetLoggingFlag(true); }
};

std::string ReadLogFile(const TempFolder& folder)
{
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
    {
        if (entry.path().filename() == "Log.txt")
            return TempFolder::ReadFile(entry.path().string());
    }
    return "";
}

std::string AddressText(const void* address)
{
    char text[32];
    std::snprintf(text, sizeof(text), "0x%08" PRIxPTR, reinterpret_cast<uintptr_t>(address));
    return text;
}

TEST(NTickMgr, LogsTickablesCreatedAndDestroyedMidPostTick)
{
    TempFolder folder;
    folder.BecomeDataHome();
    NLog::DestroyInstance();
    LoggingApp::Install();
    {
        FreshTickMgr fresh;
        std::string calls;
        Probe host(calls, "h", 2);
        std::unique_ptr<Probe> child;
        std::unique_ptr<Probe> grandchild;
        std::string childAddress;
        // The child comes during the host's tick, the grandchild during the
        // child's zero tick, and the grandchild's zero tick destroys the child.
        host.onTick = [&](float) {
            if (child)
                return;
            child = std::make_unique<Probe>(calls, "c", 2, 1);
            childAddress = AddressText(child.get());
            child->onTick = [&](float) {
                grandchild = std::make_unique<Probe>(calls, "g", 2, 2);
                grandchild->onTick = [&](float) { child.reset(); };
            };
        };

        EXPECT_EQ(TickOnce(calls, 2), "Th/2 Lh/2 Tc0/2 Lc0/2 Tg0/2 Lg0/2");
        const std::string log = ReadLogFile(folder);
        EXPECT_NE(log.find("Creating tickable " + AddressText(grandchild.get()) + " mid-post-tick!\r\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Destroying tickable " + childAddress + " mid-post-tick!\r\n"), std::string::npos) << log;
        EXPECT_EQ(log.find("Creating tickable " + childAddress), std::string::npos) << log;
    }
    NCoreApp::DestroyInstance(false);
    NLog::DestroyInstance();
}

TEST(NTickMgr, EndlessChainOfNewTickablesIsBounded)
{
    FreshTickMgr fresh;
    std::string calls;
    std::vector<std::unique_ptr<Probe>> spawned;
    std::function<void(float)> spawnOnZeroTick = [&](float dt) {
        if (dt == 0.0f)
        {
            spawned.push_back(std::make_unique<Probe>(calls, "", 2));
            spawned.back()->onTick = spawnOnZeroTick;
        }
    };
    Probe host(calls, "h", 2);
    host.onTick = [&](float dt) {
        if (spawned.empty())
            spawnOnZeroTick(0.0f);
        (void)dt;
    };

    NTickMgr::GetInstance()->Tick(kDt, 2);
    // The host made one; each of the kMaxPostTickRounds zero-tick rounds made
    // one more, and the last one waits for a normal tick.
    EXPECT_EQ(spawned.size(), size_t(NTickMgr::kMaxPostTickRounds) + 1);
    const size_t made = spawned.size();
    TickOnce(calls, 2);
    size_t ticked = 0;
    for (size_t at = calls.find("T/2"); at != std::string::npos; at = calls.find("T/2", at + 1))
        ++ticked;
    EXPECT_EQ(ticked, made);
}

TEST(NTickMgr, DestroyingAfterTeardownMakesFreshEmptyManager)
{
    FreshTickMgr fresh;
    std::string calls;
    auto early = std::make_unique<Probe>(calls, "e", 2);
    NTickMgr::DestroyInstance();
    Probe late(calls, "l", 2);
    early.reset(); // reaches the new manager, which does not hold it
    EXPECT_EQ(TickOnce(calls, 2), "Tl/2 Ll/2");
}

// A tickable of no group, for the sort alone.
class Ranked : public NTickable
{
public:
    explicit Ranked(int32_t priority) : NTickable(0) { mTickPriority = priority; }
    void Tick(float, uint8_t) override {}
    void LateTick(float, uint8_t) override {}
};

TEST(CompareTickPriority, OrdersByPriorityAloneAndNullIsEqualToAll)
{
    Ranked low(-1);
    Ranked high(3);
    Ranked otherHigh(3);
    NTickable* const null = nullptr;
    const struct
    {
        NTickable* first;
        NTickable* second;
        int sign;
    } cases[] = {
        {&low, &high, -1}, {&high, &low, 1}, {&high, &otherHigh, 0}, {&otherHigh, &high, 0},
        {&high, &high, 0}, {null, &low, 0},  {&high, null, 0},       {null, null, 0},
    };
    for (const auto& c : cases)
    {
        const int result = CompareTickPriority(&c.first, &c.second, nullptr);
        EXPECT_EQ((result > 0) - (result < 0), c.sign)
            << (c.first ? c.first->GetTickPriority() : 99) << " against "
            << (c.second ? c.second->GetTickPriority() : 99);
    }
}

// Lists of every length up to 2,000 with one to five priorities or any, some
// with null entries, in any order or as a sort left them with a few joined
// after: the same pointers in the same slots as the quicksort leaves.
TEST(NTickSorter, LeavesEveryListAsTheQuickSortDoes)
{
    std::mt19937 random(20261215);
    NTickSorter sorter;
    for (uint32_t size : {0u, 1u, 2u, 3u, 4u, 5u, 7u, 8u, 16u, 31u, 100u, 257u, 1000u, 2000u})
    {
        for (int distinct : {1, 2, 3, 5, 0}) // 0: any priority
        {
            for (int nulls : {0, 8, 1}) // none, one in eight, all
            {
                for (bool sortedBefore : {false, true})
                {
                    std::vector<int32_t> values;
                    for (int i = 0; i < distinct; ++i)
                        values.push_back(std::uniform_int_distribution<int32_t>(-1000, 1000)(random));
                    std::vector<std::unique_ptr<Ranked>> pool;
                    std::vector<NTickable*> list;
                    const auto add = [&] {
                        const int32_t priority =
                            distinct == 0 ? int32_t(random())
                                          : values[std::uniform_int_distribution<size_t>(0, values.size() - 1)(random)];
                        pool.push_back(std::make_unique<Ranked>(priority));
                        const bool null = nulls != 0 && random() % uint32_t(nulls) == 0;
                        list.push_back(null ? nullptr : pool.back().get());
                    };
                    for (uint32_t i = 0; i < size; ++i)
                        add();
                    if (sortedBefore)
                    {
                        QuickSorted(list);
                        for (int i = 0; i < 3; ++i)
                            add();
                    }
                    std::vector<NTickable*> expected = list;
                    QuickSorted(expected);
                    sorter.Sort(list.data(), uint32_t(list.size()));
                    ASSERT_EQ(list, expected) << "size " << size << ", priorities " << distinct << ", nulls "
                                              << nulls << ", sorted before " << sortedBefore;
                }
            }
        }
    }
}

// The manager written as plainly as it can be: lists that shift at every
// removal, and the array's quicksort over every group whenever one grew.
class PlainTickMgr
{
public:
    void Register(NTickable* tickable, uint8_t mask)
    {
        for (int group = 0; group < 3; ++group)
        {
            if ((mask & (1 << group)) == 0)
                continue;
            if (mTicking)
            {
                mPending[group].push_back(tickable);
            }
            else
            {
                mLive[group].push_back(tickable);
                mDirty = true;
            }
        }
    }

    void Unregister(NTickable* tickable, uint8_t mask)
    {
        if (mInPostTick)
            mDestroyed.push_back(tickable);
        for (int group = 0; group < 3; ++group)
        {
            if ((mask & (1 << group)) == 0)
                continue;
            for (std::vector<NTickable*>* list : {&mLive[group], &mPending[group]})
            {
                const auto found = std::find(list->begin(), list->end(), tickable);
                if (found == list->end())
                    continue;
                if (mTicking)
                    *found = nullptr;
                else
                    list->erase(found);
            }
        }
    }

    void Tick(float dt, uint8_t mask)
    {
        mTicking = true;
        if (std::exchange(mDirty, false))
        {
            for (std::vector<NTickable*>& live : mLive)
                QuickSorted(live);
        }
        for (auto call : {&NTickable::Tick, &NTickable::LateTick})
        {
            for (int group = 0; group < 3; ++group)
            {
                if ((mask & (1 << group)) == 0)
                    continue;
                for (size_t i = 0; i < mLive[group].size(); ++i)
                {
                    if (mLive[group][i] != nullptr)
                        (mLive[group][i]->*call)(dt, mask);
                }
            }
        }
        mInPostTick = true;
        std::vector<NTickable*> taken;
        while (TakePending(mask, taken) > 0)
        {
            QuickSorted(taken);
            for (auto call : {&NTickable::Tick, &NTickable::LateTick})
            {
                for (NTickable* tickable : taken)
                {
                    if (std::find(mDestroyed.begin(), mDestroyed.end(), tickable) == mDestroyed.end())
                        (tickable->*call)(0.0f, mask);
                }
            }
        }
        mInPostTick = false;
        mDestroyed.clear();
        mTicking = false;
    }

private:
    size_t TakePending(uint8_t mask, std::vector<NTickable*>& out)
    {
        out.clear();
        for (int group = 0; group < 3; ++group)
        {
            if ((mask & (1 << group)) == 0)
                continue;
            std::erase(mLive[group], nullptr);
            for (NTickable* tickable : mPending[group])
            {
                if (tickable == nullptr)
                    continue;
                mLive[group].push_back(tickable);
                mDirty = true;
                out.push_back(tickable);
            }
            mPending[group].clear();
        }
        return out.size();
    }

    std::vector<NTickable*> mLive[3];
    std::vector<NTickable*> mPending[3];
    bool mDirty = false;
    bool mTicking = false;
    bool mInPostTick = false;
    std::vector<NTickable*> mDestroyed;
};

// Tickables that, when called, may destroy another member or make a new one,
// as a hash of their number and their count of calls says. A new member's
// number is the count of those made before it, so two worlds whose members
// are called in the same order make and destroy the same ones.
class ScriptedWorld
{
public:
    virtual ~ScriptedWorld()
    {
        for (NTickable* member : mMembers)
        {
            if (member != nullptr)
                member->~NTickable();
        }
        for (void* storage : mStorage)
            ::operator delete(storage);
    }

    void Make(uint8_t mask, int32_t priority)
    {
        mMembers.push_back(New(int(mMembers.size()), mask, priority));
        mStorage.push_back(dynamic_cast<void*>(mMembers.back()));
    }

    // Runs the destructor but keeps the storage, so no later member shares an
    // address with a destroyed one: the zero ticks skip destroyed addresses.
    void Destroy(size_t number)
    {
        if (number < mMembers.size() && mMembers[number] != nullptr)
            std::exchange(mMembers[number], nullptr)->~NTickable();
    }

    virtual void Tick(uint8_t mask) = 0;

    void Called(int number, char kind, float dt, uint8_t mask, uint32_t count)
    {
        calls += kind + std::to_string(number) + (dt == 0.0f ? "0/" : "/") + std::to_string(mask) + ' ';
        const uint32_t hash = (uint32_t(number) * 2654435761u) ^ (count * 40503u + 7u);
        const uint32_t roll = (hash >> 7) % 16;
        if (roll == 0 && mMembers.size() < 400)
            Make(uint8_t(1 + (hash >> 11) % 7), int32_t((hash >> 14) % 3) - 1);
        else if (roll <= 2 && size_t((hash >> 11) % mMembers.size()) != size_t(number))
            Destroy((hash >> 11) % mMembers.size());
    }

    size_t GetMemberCount() const { return mMembers.size(); }

    std::string calls;

protected:
    virtual NTickable* New(int number, uint8_t mask, int32_t priority) = 0;

private:
    std::vector<NTickable*> mMembers; // by number; null once destroyed
    std::vector<void*> mStorage;      // of every member made
};

template <typename Base>
class ScriptedMember : public Base
{
public:
    template <typename... Args>
    ScriptedMember(ScriptedWorld& world, int number, int32_t priority, Args&&... args)
        : Base(std::forward<Args>(args)...), mWorld(world), mNumber(number)
    {
        this->mTickPriority = priority;
    }
    void Tick(float dt, uint8_t mask) override { mWorld.Called(mNumber, 'T', dt, mask, mCount++); }
    void LateTick(float dt, uint8_t mask) override { mWorld.Called(mNumber, 'L', dt, mask, mCount++); }

private:
    ScriptedWorld& mWorld;
    const int mNumber;
    uint32_t mCount = 0;
};

// The members of the tick manager.
class ManagedWorld : public ScriptedWorld
{
public:
    void Tick(uint8_t mask) override { NTickMgr::GetInstance()->Tick(kDt, mask); }

private:
    class Member : public NTickable
    {
    public:
        explicit Member(uint8_t mask) : NTickable(mask) {}
    };
    NTickable* New(int number, uint8_t mask, int32_t priority) override
    {
        return new ScriptedMember<Member>(*this, number, priority, mask);
    }
};

// The members of a plain manager: tickables of no group of the real one.
class PlainWorld : public ScriptedWorld
{
public:
    explicit PlainWorld(PlainTickMgr& manager) : mManager(manager) {}
    void Tick(uint8_t mask) override { mManager.Tick(kDt, mask); }

private:
    class Member : public NTickable
    {
    public:
        Member(PlainTickMgr& manager, uint8_t mask) : NTickable(0), mManager(manager), mMask(mask)
        {
            mManager.Register(this, mMask);
        }
        ~Member() override { mManager.Unregister(this, mMask); }

    private:
        PlainTickMgr& mManager;
        const uint8_t mMask;
    };
    NTickable* New(int number, uint8_t mask, int32_t priority) override
    {
        return new ScriptedMember<Member>(*this, number, priority, mManager, mask);
    }

    PlainTickMgr& mManager; // outlives the world's members
};

// Random runs of making, destroying and ticking, between ticks and during
// them, in every group: the manager calls its members in the order the plain
// one does, tick by tick.
TEST(NTickMgr, CallsItsMembersInThePlainManagersOrder)
{
    std::mt19937 random(7);
    for (int run = 0; run < 20; ++run)
    {
        FreshTickMgr fresh;
        ManagedWorld managed;
        PlainTickMgr manager;
        PlainWorld plain(manager);
        for (int step = 0; step < 300; ++step)
        {
            const uint32_t roll = random() % 10;
            const uint32_t value = random();
            for (ScriptedWorld* world : {static_cast<ScriptedWorld*>(&managed), static_cast<ScriptedWorld*>(&plain)})
            {
                if (roll < 3)
                    world->Make(uint8_t(1 + value % 7), int32_t(value / 7 % 3) - 1);
                else if (roll < 5 && world->GetMemberCount() > 0)
                    world->Destroy(value % world->GetMemberCount());
                else if (roll >= 5)
                    world->Tick(uint8_t(1 << (value % 3)));
            }
            ASSERT_EQ(managed.calls, plain.calls) << "run " << run << ", step " << step;
        }
    }
}
} // namespace
