#include "core/NTickMgr.h"

#include "core/NCoreApp.h"
#include "core/NLog.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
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

TEST(NTickMgr, EqualPrioritiesTickInTheOrderTheyWereMade)
{
    FreshTickMgr fresh;
    std::string calls;
    // Enough members, with two priorities interleaved, for the sort to work.
    std::vector<std::unique_ptr<Probe>> members;
    for (int i = 0; i < 40; ++i)
        members.push_back(std::make_unique<Probe>(calls, std::to_string(i), 4, i % 3 == 0 ? 1 : 0));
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
    Probe late(calls, "l", 4);
    TickOnce(calls, 4); // "e" joins the live list

    std::string ticks;
    std::string lateTicks;
    const auto expect = [&](const std::string& name) {
        ticks += (ticks.empty() ? "T" : " T") + name + "/4";
        lateTicks += " L" + name + "/4";
    };
    for (int priority : {0, 1})
    {
        for (int i = 0; i < 40; ++i)
        {
            if (i != 10 && (i % 3 == 0 ? 1 : 0) == priority)
                expect(std::to_string(i));
        }
        if (priority == 0)
        {
            expect("e");
            expect("l");
        }
    }
    EXPECT_EQ(TickOnce(calls, 4), ticks + lateTicks);
    EXPECT_EQ(TickOnce(calls, 4), ticks + lateTicks);
}

// Members leave in numbers, outside ticks and during them, from one group
// and from two; those left keep the order they were made in.
TEST(NTickMgr, MembersLeftKeepTheirOrderThroughRemovals)
{
    FreshTickMgr fresh;
    std::string calls;
    std::vector<std::unique_ptr<Probe>> members;
    std::vector<int32_t> priorities;
    const auto make = [&](const std::string& name, int32_t priority) {
        members.push_back(std::make_unique<Probe>(calls, name, 6, priority));
        priorities.push_back(priority);
    };
    for (int i = 0; i < 30; ++i)
        make(std::to_string(i), i % 4 == 0 ? 1 : 0);
    TickOnce(calls, 6);
    // More than half of the list goes at once, between ticks.
    for (int i : {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 2, 6, 10})
        members[i].reset();
    make("n", 0); // joins after the holes
    // During a tick of group 2 one leaves that has ticked, one that has
    // not, and one is made and leaves again before the tick is over.
    bool left = false;
    members[4]->onTick = [&](float) {
        if (std::exchange(left, true))
            return;
        members[0].reset();
        members[28].reset();
        auto passing = std::make_unique<Probe>(calls, "p", 6);
    };
    TickOnce(calls, 2);
    make("m", 1);

    std::string ticks;
    std::string lateTicks;
    for (int32_t priority : {0, 1})
    {
        for (size_t i = 0; i < members.size(); ++i)
        {
            if (!members[i] || priorities[i] != priority)
                continue;
            const std::string name = i < 30 ? std::to_string(i) : (i == 30 ? "n" : "m");
            ticks += (ticks.empty() ? "T" : " T") + name + "/4";
            lateTicks += " L" + name + "/4";
        }
    }
    EXPECT_EQ(TickOnce(calls, 4), ticks + lateTicks);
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
} // namespace
