#include "platform/Platform.h"
#include "platform/PlatformMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

namespace
{
// Read as the test program is loaded, after the process started.
const uint64_t gLoadedAt = PlatformCounter();
} // namespace

TEST(PlatformRand, ClassicLinearCongruentialSequence)
{
    // First draws of x = x * 214013 + 2531011 from seed 1, taking bits 16..30.
    PlatformSrand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(PlatformRand(), value);
}

TEST(PlatformRand, StaysWithinFifteenBits)
{
    PlatformSrand(0xDEADBEEF);
    int highest = 0;
    for (int i = 0; i < 100000; ++i)
    {
        const int value = PlatformRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, kPlatformRandMax);
        highest = std::max(highest, value);
    }
    EXPECT_GT(highest, 32000);
}

TEST(PlatformRand, SameSeedSameSequence)
{
    PlatformSrand(777);
    const int first = PlatformRand();
    const int second = PlatformRand();
    PlatformSrand(777);
    EXPECT_EQ(PlatformRand(), first);
    EXPECT_EQ(PlatformRand(), second);
}

TEST(PlatformCounter, IsMonotonicInNanoseconds)
{
    EXPECT_EQ(PlatformCounterFrequency(), 1000000000ull);
    uint64_t previous = PlatformCounter();
    for (int i = 0; i < 1000; ++i)
    {
        const uint64_t now = PlatformCounter();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

// The start time is the 22nd field of /proc/<pid>/stat, counted after the
// name in brackets, which may hold brackets and blanks itself.
TEST(PlatformReadProcessStartTicks, TakesTheTwentySecondFieldAfterTheName)
{
    const std::string rest = " 1 4242 4242 0 -1 4194560 1036 0 0 0 3 1 0 0 20 0 1 0 ";
    struct Row
    {
        std::string text;
        bool read;
        uint64_t ticks;
    };
    const Row rows[] = {
        {"4242 (Marrowby_TOSK) S" + rest + "98765 24117248 1234 18446744073709551615\n", true, 98765},
        {"4242 (a) (b c) S" + rest + "7 0\n", true, 7},
        {"4242 (x) S" + rest + "18446744073709551615\n", true, 18446744073709551615ull},
        {"4242 (x) S" + rest + "18446744073709551616\n", false, 0}, // beyond 64 bits
        {"4242 (x) S" + rest + "98765", true, 98765},                 // the end of the text
        {"4242 (x) S" + rest, false, 0},
        {"4242 (x) S" + rest + "9x8", false, 0},
        {"4242 (x) S 1 1", false, 0},
        {"4242 x S" + rest + "98765\n", false, 0},
        {"", false, 0},
    };
    for (const Row& row : rows)
    {
        uint64_t ticks = 0;
        EXPECT_EQ(PlatformReadProcessStartTicks(row.text.data(), row.text.size(), ticks), row.read) << row.text;
        EXPECT_EQ(ticks, row.ticks) << row.text;
    }
}

// The process started before the test program was loaded, and its age grows
// with the clock (the system's start time counts whole ticks, a hundredth of
// a second).
TEST(PlatformSecondsSinceProcessStart, CountsFromBeforeTheProgramWasLoaded)
{
    double first = 0.0;
    ASSERT_TRUE(PlatformSecondsSinceProcessStart(first));
    const double loaded = double(PlatformCounter() - gLoadedAt) / double(PlatformCounterFrequency());
    EXPECT_GE(first, loaded);
    const uint64_t before = PlatformCounter();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    double second = 0.0;
    ASSERT_TRUE(PlatformSecondsSinceProcessStart(second));
    const double slept = double(PlatformCounter() - before) / double(PlatformCounterFrequency());
    EXPECT_GE(second - first, slept - 0.011);
}

TEST(NMutex, IsReentrantForItsOwnerAndExcludesOthers)
{
    NMutex mutex;
    NMutexLock outer(mutex);
    NMutexLock inner(mutex); // would deadlock on a plain mutex

    std::atomic<bool> otherGotIn = false;
    std::thread other([&] {
        NMutexLock lock(mutex);
        otherGotIn = true;
    });
    // The other thread cannot finish while we hold the lock twice; release
    // both by leaving the scopes only after checking.
    EXPECT_FALSE(otherGotIn);
    mutex.Unlock();
    mutex.Unlock();
    other.join();
    EXPECT_TRUE(otherGotIn);
    mutex.Lock();
    mutex.Lock(); // rebalance for the scoped locks
}
